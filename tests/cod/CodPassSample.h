// A small compiled program for the COD pass tests: a BASIC file and the .ASM, .MAC and library
// files in the form the compiler and its runtime library give them with -z.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "diagnostics/AsmWriter.h"
#include "diagnostics/LineReader.h"
#include "support/TempFile.h"

namespace qlx::test {

inline const char* const kSampleBasic =
    "' Counts while blinking an LED.\n"
    "B0 VAR BYTE\n"
    "W1 VAR WORD\n"
    "loop:\n"
    "HIGH 0\n"
    "PAUSE 100\n"
    "B0 = B0 + 1\n"
    "GOTO loop\n";

// The macros the code uses, as the macro pass copies them.
inline const char* const kSampleMacros =
    "LABEL?L macro Label\n"
    "Label\n"
    "\tendm\n"
    "HIGH?C macro Pin\n"
    "\tbsf\tSTATUS, RP0\n"
    "\tbcf\tTRISB, Pin\n"
    "\tbcf\tSTATUS, RP0\n"
    "\tbsf\tPORTB, Pin\n"
    "\tendm\n"
    "PAUSE?C macro Cin\n"
    "\tmovlw\tlow (Cin)\n"
    "\tcall\tQLX_PAUSE\n"
    "\tendm\n"
    "ADD?BCB macro Bin, Cin, Bout\n"
    "\tmovlw\tCin\n"
    "\taddwf\tBin, F\n"
    "\tendm\n"
    "GOTO?L macro Label\n"
    "\tgoto\tLabel\n"
    "\tendm\n";

// The runtime library's frame: the reset jump to the start-up code, a routine, the start-up
// code and the label the program's code follows.
inline std::string SampleLibrary(const std::string& mainLabel) {
    return "\torg\t0\n"
           "\tgoto\tinit\n"
           "QLX_PAUSE\n"
           "\treturn\n"
           "init\n"
           "\tclrf\tPCLATH\n" +
           mainLabel + "\n";
}
inline constexpr int kSampleLibraryMainLine = 7;

// Addresses of the code of each BASIC statement (from HIGH 0 on) and where its single step
// point must be: the call for PAUSE, else the first instruction.
struct SampleStatement {
    int line;
    int firstAddress, lastAddress;
    int stepAddress;
};
inline const SampleStatement kSampleStatements[] = {{5, 3, 6, 3}, {6, 7, 8, 8}, {7, 9, 10, 9}, {8, 11, 11, 11}};

// A source comment for line `line` of `basPath`, formed by the writer exactly as -z makes it.
inline std::string SourceCommentFor(const std::string& basPath, int line) {
    FILE* source = std::fopen(basPath.c_str(), "r");
    if (source == nullptr) return "\n; (cannot read " + basPath + ")";
    TempStream out;
    FILE* previous = g_writer.AttachOutput(out.get());
    g_writer.SourceComment(source, line, basPath);
    g_writer.AttachOutput(previous);
    LineIndex::Clear();
    std::fclose(source);
    return out.Contents();
}

// Writes the BASIC file at `basPath` and prog.asm, prog.mac and prog.lib into `dir`.
inline void WriteSample(const TempDir& dir, const std::string& basPath, const std::string& mainLabel = "main") {
    {
        std::ofstream(basPath, std::ios::binary) << kSampleBasic;
    }
    auto c = [&](int line) { return SourceCommentFor(basPath, line); };
    std::string text = "\n; QLX 0.1.0, Copyright (C) 2026 the QLX developers\n";
    text += "ZK_USED\t\t\tEQU\t1\n";
    text += "\n\tprocessor\tp16f628a\n\tINCLUDE\t\"p16f628a.inc\"\n";
    text += "\nRAM_START\t\t\tEQU\t00020h";
    text += c(2) + "\n_B0             \t\tEQU\tRAM_START + 000h";
    text += c(3) + "\n_W1             \t\tEQU\tRAM_START + 001h";
    text += "\n\tINCLUDE\t\"prog.mac\"\n\tINCLUDE\t\"prog.lib\"\n";
    text += c(4) + "\n\tLABEL?L\t_loop";
    text += c(5) + "\n\tHIGH?C\t000h";
    text += c(6) + "\n\tPAUSE?C\t064h";
    text += c(7) + "\n\tADD?BCB\t_B0, 001h, _B0";
    text += c(8) + "\n\tGOTO?L\t_loop";
    text += "\n\n\tEND\n";
    dir.Write("prog.asm", text);
    dir.Write("prog.mac", kSampleMacros);
    dir.Write("prog.lib", SampleLibrary(mainLabel));
}

}  // namespace qlx::test
