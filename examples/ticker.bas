' Blinks an LED on RB0 from a timer interrupt: TMR0 overflows every 256 x 32 us (about 8 ms at
' 4 MHz) and the handler counts them; the main loop only looks at the count.
LED VAR PORTB.0
TICKS VAR BYTE
BLINKS VAR WORD

ON INTERRUPT GOTO tick
OPTION_REG = %10000100          ' TMR0 from the instruction clock, prescaler 1:32
INTCON = %10100000              ' GIE and the TMR0 overflow interrupt on

loop:
    IF TICKS >= 61 THEN         ' 61 x 8.192 ms: about half a second
        TICKS = 0
        TOGGLE LED
        BLINKS = BLINKS + 1
    ENDIF
    GOTO loop

DISABLE                         ' the handler itself is not interrupted
tick:
    TICKS = TICKS + 1
    INTCON.2 = 0                ' clear the TMR0 overflow flag
RESUME
ENABLE
