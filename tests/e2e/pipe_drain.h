// Reading a child program's standard output and error through two pipes at
// once, so that neither fills while the other is waited on.
#pragma once

#include <chrono>
#include <string>

// Appends what arrives on outFd and errFd to out and err until both have
// ended (each is closed then) or the deadline has passed (what is still open
// is closed too). A descriptor below 0 counts as ended. False when one was
// still open at the deadline.
bool drainPipes(int outFd, int errFd, std::string& out, std::string& err,
                std::chrono::steady_clock::time_point deadline);
