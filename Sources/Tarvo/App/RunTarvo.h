#pragma once

#include "Tarvo/App/AppDelegate.h"

// The process entry: one instance per user (a second launch asks the first
// to reopen and returns 0), the application and its delegate, an orderly
// quit on SIGTERM, SIGINT and SIGHUP, then the event loop. The delegate
// builds the model's parts and the status menu with the factories given.
int runTarvo(int argc, char** argv, AppDelegate::PartsFactory makeParts, AppDelegate::MenuFactory makeMenu);
