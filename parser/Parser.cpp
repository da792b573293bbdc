// One parse run: the grammar's engine over the scanner, with a fresh run state.
#include "parser/Parser.h"

#include "parser/ParserRun.h"

#ifdef QLX_HAVE_GRAMMAR
#include "grammar.tab.h"
#endif

namespace qlx {

#ifdef QLX_HAVE_GRAMMAR
int Parse(SourceScanner& scanner) {
    parser::RunState run;
    return yyparse(scanner, run) == 0 ? 0 : 1;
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
