' After ON INTERRUPT every command and block statement is preceded by the interrupt check;
' labels, declarations and @ lines are not.
X VAR BYTE
X = 1
ON INTERRUPT GOTO handler
X = 2
here:
Y VAR BYTE
@ nop
IF X THEN HIGH 1
DISABLE INTERRUPT
X = 3
ENABLE INTERRUPT
WHILE X < 5
    X = X + 1
WEND
handler:
RESUME
