#pragma once

// Makes a write that would raise signal, SIGPIPE (a pipe whose reader left) or SIGXFSZ (past
// the file-size limit, ulimit -f), fail with its error (EPIPE, EFBIG) instead of ending the
// process, so that the failure is told and the rest of the work goes on. A signal that the
// process was started with ignored or handled is left alone. A handler, not SIG_IGN: programs
// this one starts get the default action back.
void FailWritesInsteadOf(int signal);
