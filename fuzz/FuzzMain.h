#pragma once

// What every fuzz target shares: a Qt application object for the process (a GUI one, offscreen:
// laying out a template measures its texts with the fonts), and the abort that turns a broken
// promise of an entry point into a finding.

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace lanshi::fuzz {

inline void StartQt(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
}

inline void Check(const QString& problem)
{
    if (problem.isEmpty())
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", qPrintable(problem));
    std::abort();
}

} // namespace lanshi::fuzz
