// A launch reduced to the single-instance claim, for tests that start many
// at once. Claims the name given as the only argument and prints what it
// became: "asked" (and ends), or "holder" and then "reopen" for every
// request, until its standard input closes. An optional second argument
// lowers the number of files the probe may hold open, so that a flood of
// connections would use them all up if they were not capped.
#include "Tarvo/App/SingleInstance.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    if (argc == 3) {
        rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        files.rlim_cur = rlim_t(std::strtoul(argv[2], nullptr, 10));
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
            return 3;
    }
    SingleInstance instance(QString::fromLocal8Bit(argv[1]));
    if (!instance.claim()) {
        std::puts("asked");
        return 0;
    }
    QObject::connect(&instance, &SingleInstance::reopenRequested, [] {
        std::puts("reopen");
        std::fflush(stdout);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    std::puts("holder");
    std::fflush(stdout);
    return app.exec();
}
