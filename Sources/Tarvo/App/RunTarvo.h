#pragma once

// The process entry: one instance per user (a second launch asks the first
// to reopen and returns 0), the application and its delegate, an orderly
// quit on SIGTERM, SIGINT and SIGHUP, then the event loop.
int runTarvo(int argc, char** argv);
