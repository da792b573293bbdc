' 16F84A.BAS: the PIC16F84A for QLX programs: RAM banks, data EEPROM, library and register names.
' Read by the compiler before every program compiled for this part.

' General purpose RAM the compiler may place variables in. $40..$4F is kept for the
' library's work registers (seen from every bank), $38..$3F for the state of the commands of
' one statement.
BANK0 $0C, $37

' Data EEPROM, as the assembler places it in the program image.
EEPROM $2100, $213F

' Macro file QLX14.MAC and library QLX14.LIB for 14-bit parts.
LIBRARY "QLX14"

' Special function registers, defined by the assembler's device header.
INDF VAR BYTE EXT
TMR0 VAR BYTE EXT
PCL VAR BYTE EXT
STATUS VAR BYTE EXT
FSR VAR BYTE EXT
PORTA VAR BYTE EXT
PORTB VAR BYTE EXT
EEDATA VAR BYTE EXT
EEADR VAR BYTE EXT
PCLATH VAR BYTE EXT
INTCON VAR BYTE EXT
OPTION_REG VAR BYTE EXT
TRISA VAR BYTE EXT
TRISB VAR BYTE EXT
EECON1 VAR BYTE EXT
EECON2 VAR BYTE EXT
