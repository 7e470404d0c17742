// The headless program under node sees the process's environment (its
// locale decides the glyphs, as for the terminal build) in place of the
// fixed one a WebAssembly program is given (an undefined value unsets one).
Module.preRun = [function () {
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function (name) { ENV[name] = undefined; });
  Object.assign(ENV, process.env);
}];
