' A name no statement defines is reported once, in Pass 2; CALL names a routine outside.
GOTO nowhere
GOSUB nowhere
CALL outside
IF 1 THEN nowhere
ON INTERRUPT GOTO nowhere
RESUME nowhere
GOTO later
later:
