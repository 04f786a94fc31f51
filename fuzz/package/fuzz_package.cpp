/** @file Fuzzes the archive directory and the entry streams with an archive held in memory. */
#include "package/PackageFiles.h"
#include "package/ZipFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        tZipMemory zip(std::vector<std::uint8_t>(data, data + size));
        std::vector<std::string> names;
        zip.ListByExtension("dukres", names);
        int opened = 0;
        for (const auto& entry : zip.Entries) {
            if (++opened > 64) {
                break;
            }
            (void)zip.FindEntry(entry->FileName);
            try {
                (void)ReadZippedEntry(*entry);
            } catch (const EGameError&) {
            }
            try {
                tZippedStream s(*entry);
                std::uint8_t buffer[300];
                s.Read(buffer, sizeof buffer);
                s.Seek(0, soCurrent);
                s.Seek(100, soCurrent);
                s.Seek(0, soBeginning);
                s.Read(buffer, sizeof buffer);
                s.Seek(0, soEnd);
            } catch (const EGameError&) {
            }
        }
    } catch (const EGameError&) {
    }
    return 0;
}
