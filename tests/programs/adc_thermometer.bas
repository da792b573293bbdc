' An LM35 thermometer on AN0 with a 10-bit result: eight readings averaged, scaled to tenths
' of a degree with */ and **, limits with MIN/MAX, the result sent by SEROUT.
DEFINE OSC 4
DEFINE ADC_BITS 10
DEFINE ADC_CLOCK 3
DEFINE ADC_SAMPLEUS 50

SEROUTPIN VAR PORTB.0
Raw      VAR WORD
Readings VAR WORD[8]
Sum      VAR WORD
Average  VAR WORD
Tenths   VAR WORD
Degrees  VAR BYTE
Fraction VAR BYTE
Big      VAR WORD
Quotient VAR WORD
Alarm    VAR BIT
N        VAR BYTE
Lowest   VAR WORD
Highest  VAR WORD

TRISA = %00000001
Lowest = 65535
Highest = 0

Sample:
    Sum = 0
    FOR N = 0 TO 7
        ADCIN 0, Raw
        Readings[N] = Raw
        Sum = Sum + Raw
        Lowest = Lowest MIN Raw
        Highest = Highest MAX Raw
        PAUSEUS 100
    NEXT N
    Average = Sum >> 3
    ' 10 mV per degree, 5 V reference: tenths = raw * 5000 / 1023
    Tenths = Average */ 1251        ' raw * 1251 / 256 = raw * 4.887
    Big = Average * 5000
    Quotient = DIV32 1023
    Degrees = Tenths / 10
    Fraction = Tenths // 10
    Alarm = 0
    IF Degrees > 40 THEN Alarm = 1
    Big = Average ** 32000           ' the high word of raw * 32000
    Tenths = Tenths MAX 100 MIN 900
    SEROUT SEROUTPIN, 2, [#Degrees, ".", #Fraction, " C ", #Quotient, " ", #Big, 13, 10]
Done:
    END
