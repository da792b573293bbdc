' QLXPROC.BAS: the default device of QLX programs, the PIC16F628A, used when no processor is named.
' Read by the compiler before every program compiled without a processor option.

INCLUDE "16F628A.BAS"
