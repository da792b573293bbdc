' A statement under both handlers gets the interrupt check, then the debug call.
X VAR BYTE
ON DEBUG GOTO monitor
X = 1
ON INTERRUPT GOTO handler
X = 2
DISABLE DEBUG
X = 3
DISABLE
X = 4
ENABLE
X = 5
monitor:
handler:
