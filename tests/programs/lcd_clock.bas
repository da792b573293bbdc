' Real-time clock on a 2x16 LCD. TMR1 interrupts every 50 ms (4 MHz, prescaler 1:1, reload
' 15536); twenty of them make a second. Buttons on RB4/RB5 set hours and minutes.
DEFINE OSC 4
DEFINE LCD_DREG PORTB
DEFINE LCD_DBIT 0
DEFINE LCD_RSREG PORTA
DEFINE LCD_RSBIT 0
DEFINE LCD_EREG PORTA
DEFINE LCD_EBIT 1
DEFINE LCD_BITS 4
DEFINE LCD_LINES 2

SetHour   VAR PORTB.4
SetMinute VAR PORTB.5

Hours    VAR BYTE
Minutes  VAR BYTE
Seconds  VAR BYTE
Ticks    VAR BYTE
Changed  VAR BIT
Shown    VAR BYTE

RELOAD CON 15536

Hours = 12 : Minutes = 59 : Seconds = 58
Ticks = 0 : Changed = 1 : Shown = 0

TMR1H = RELOAD >> 8
TMR1L = RELOAD & $FF
T1CON = %00000001              ' TMR1 on, 1:1, internal clock
PIE1.0 = 1                     ' TMR1IE
INTCON = %11000000             ' GIE + PEIE
ON INTERRUPT GOTO ClockTick

PAUSE 100
LCDOUT $FE, 1, "QLX clock"

Main:
    IF Changed THEN
        Changed = 0
        LCDOUT $FE, $C0, DEC2 Hours, ":", DEC2 Minutes, ":", DEC2 Seconds
        Shown = Shown + 1
        IF Shown >= 4 THEN Finished
    ENDIF
    IF SetHour = 0 THEN
        Hours = Hours + 1
        IF Hours > 23 THEN Hours = 0
        Changed = 1
        PAUSE 200
    ENDIF
    IF SetMinute = 0 THEN
        Minutes = (Minutes + 1) // 60
        Changed = 1
        PAUSE 200
    ENDIF
    GOTO Main

Finished:
    T1CON = 0
    END

DISABLE
ClockTick:
    TMR1H = RELOAD >> 8
    TMR1L = RELOAD & $FF
    PIR1.0 = 0
    Ticks = Ticks + 1
    IF Ticks < 20 THEN EndTick
    Ticks = 0
    Seconds = Seconds + 1
    IF Seconds < 60 THEN Tick1
    Seconds = 0
    Minutes = Minutes + 1
    IF Minutes < 60 THEN Tick1
    Minutes = 0
    Hours = Hours + 1
    IF Hours > 23 THEN Hours = 0
Tick1:
    Changed = 1
EndTick:
    RESUME
ENABLE
