' options: -n
' Without folding the constant operators stay operations.
A VAR WORD
A = 2 * 3
