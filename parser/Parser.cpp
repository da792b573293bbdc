// Parse entry used while the grammar is not part of the build: the run reads the source
// through the scanner so the pass sequence still walks every file.
#include "parser/Parser.h"

#ifndef QLX_HAVE_GRAMMAR
namespace qlx {

int Parse(SourceScanner& scanner) {
    while (scanner.input() >= 0) {
    }
    return 0;
}

}  // namespace qlx
#endif
