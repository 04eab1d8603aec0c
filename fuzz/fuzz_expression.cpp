/*
 * Fuzzer entry points: Qt starts once before the first input, and each input goes as bytes to
 * RunExpression, whose text Check receives.
 */
#include "FuzzMain.h"
#include "entries/FuzzEntries.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    lanshi::fuzz::StartQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lanshi::fuzz::Check(lanshi::fuzz::RunExpression(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    return 0;
}
