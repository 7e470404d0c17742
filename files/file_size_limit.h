// The file-size limit (ulimit -f): a write past it is a failed write, not
// the end of the program.
//
// The kernel raises SIGXFSZ at the program itself for such a write, whose
// default action ends the program (a record cut mid-snapshot, no message, no
// final screen). That signal is let pass, so the write fails with EFBIG and
// is reported like any failed write ("File too large", status 3). A SIGXFSZ
// sent by another program (kill) still acts as before: the handler in place
// runs (at a terminal, the one that gives the terminal back and ends the
// program with the signal), or the default action.
//
// The two are told apart by the sender the signal names: the kernel's
// carries SI_USER and the program's own pid, one from kill the pid of the
// process that sent it.
#pragma once

// Puts the above in front of whatever handles SIGXFSZ now (a handler or the
// default); a SIGXFSZ that is ignored stays ignored. Called first thing in
// main, before anything is written, and again once a host has installed its
// own handlers (which take its place): each call puts it in front of the
// handler then in place. Does nothing where there is no SIGXFSZ.
void letWritesPastTheFileSizeLimitFail();
