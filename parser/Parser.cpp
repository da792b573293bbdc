// One parse run: the grammar's engine over the scanner, with a fresh run state.
#include "parser/Parser.h"

#include "diagnostics/AsmWriter.h"
#include "driver/CompileContext.h"
#include "parser/ParserRun.h"

#ifdef QLX_HAVE_GRAMMAR
#include "grammar.tab.h"
#endif

namespace qlx {

#ifdef QLX_HAVE_GRAMMAR
int Parse(SourceScanner& scanner) {
    parser::RunState run;
    const int result = yyparse(scanner, run) == 0 ? 0 : 1;
    // The rest of the file is not parsed: that must fail the compile, never pass unnoticed.
    // Pass 1 ends at the same place, so the report comes once, in Pass 2.
    if (run.stackOverflow && g_ctx.nPass != 0)
        g_writer.ErrorFileLine(scanner.line, g_ctx.pszSource, "Expression or statement nested too deeply.");
    return result;
}
#else
// Without the grammar the run still reads the whole source, so the pass sequence walks every
// file.
int Parse(SourceScanner& scanner) {
    while (scanner.input() >= 0) {
    }
    return 0;
}
#endif

}  // namespace qlx
