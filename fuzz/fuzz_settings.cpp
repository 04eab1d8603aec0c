#include "FuzzMain.h"
#include "entries/FuzzEntries.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
lanshi::fuzz::SettingsRun* g_run = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    lanshi::fuzz::StartQt(argc, argv);
    g_run = new lanshi::fuzz::SettingsRun;
    // Gone before the application object: its files and connection end while Qt still runs.
    std::atexit([] { delete g_run; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lanshi::fuzz::Check(g_run->run(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    return 0;
}
