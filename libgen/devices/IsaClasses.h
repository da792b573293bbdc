// IsaClasses.h: the instruction-set classes gendev writes processor files for, each with its
// part list option, its family table and its writer (one file per class: Pic14Writer.cpp, ...).
#pragma once

#include <string>
#include <vector>

#include "libgen/devices/Device.h"
#include "libgen/devices/Families.h"

namespace gendev {

// What a writer reports of a part it wrote: one row of devices.tsv, which the tests read.
// `features` are the library's capabilities on the part ("uart", "adc", "ccp", "eeprom", ...),
// `notes` why a part was left out, when it was.
struct WrittenPart {
    std::string name;
    std::string isa;
    std::string family;
    std::vector<std::string> features;
};

// Where a writer puts its files and what it may read besides the device.
struct WriterContext {
    std::string outputDir;
    std::string sourceNote;  // "gputils 1.4.0": put into the first line of every file written
};

// Writes NAME.BAS and NAME.INC for one part and describes it. Throws ReadError (Readers.h) when
// the part's data does not allow a usable file; gendev then reports the part and goes on.
using ClassWriter = WrittenPart (*)(const Device& device, const Family& family, const FamilyTable& families,
                                    const WriterContext& context);

struct IsaClass {
    std::string isa;          // gpasm's class name in `gpasm -s`: "PIC14"
    std::string listOption;   // gpasm -l<option> lists its parts: "14"
    std::string familyTable;  // file name in libgen/devices/: "families_pic14.tsv"
    ClassWriter write;
};

// Every class gendev knows, in the order it writes them.
const std::vector<IsaClass>& IsaClasses();

// The writers, one per class file.
WrittenPart WritePic14(const Device& device, const Family& family, const FamilyTable& families,
                       const WriterContext& context);

WrittenPart WritePic14e(const Device& device, const Family& family, const FamilyTable& families,
                        const WriterContext& context);
WrittenPart WritePic18(const Device& device, const Family& family, const FamilyTable& families,
                       const WriterContext& context);

// Writes `text` to dir/name through a temporary file, so that a build stopped half way leaves
// no cut-off file. Throws ReadError when it cannot.
void WriteFile(const std::string& dir, const std::string& name, const std::string& text);

}  // namespace gendev
