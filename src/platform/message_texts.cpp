/*
 * Holds the numbered texts the program shows, two column titles and the date locale in one store
 * behind one mutex. The store starts with German values; setters replace them when a language is
 * loaded, getters return copies, and ResetMessageTexts restores the German state. ShortDateText
 * formats with the stored locale. Titles and locale do not follow the numbered texts, so a change
 * of language has to set them as well.
 */
#include "platform/message_texts.h"
#include "platform/job_date_text.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QMutex>

namespace lx {

namespace {

// Built-in German values that hold until the language files are loaded.
QHash<int, QString> BuiltInTexts()
{
    // A text is known by its number, not its wording: 67 and 110 both read "Breite" but are
    // replaced separately. Blanks at the ends belong to the text: 2, 3 and 4 form one sentence
    // around two numbers, as in "Gültige Werte liegen zwischen 1 und 10 !". The numbers have gaps;
    // one without an entry reads as empty until it is set.
    return {
        {2, QStringLiteral("Gültige Werte liegen zwischen ")},
        {3, QStringLiteral(" und ")},
        {4, QStringLiteral(" !")},
        {52, QStringLiteral("Standard")},
        {53, QStringLiteral("frei")},
        {55, QStringLiteral("mm")},
        {56, QStringLiteral("cm")},
        {57, QStringLiteral("Zoll")},
        {58, QStringLiteral("ja")},
        {59, QStringLiteral("nein")},
        {60, QStringLiteral("verändert")},
        {65, QStringLiteral("sec")},
        {66, QStringLiteral("Dateiname")},
        {67, QStringLiteral("Breite")},
        {68, QStringLiteral("Höhe")},
        {69, QStringLiteral("Pixel")},
        {70, QStringLiteral("&Fertigstellen")},
        {71, QStringLiteral("&Abbrechen")},
        {75, QStringLiteral("Rechteck")},
        {76, QStringLiteral("Kreis/Ellipse")},
        {77, QStringLiteral("Polylinie")},
        {78, QStringLiteral("Freihand")},
        {79, QStringLiteral("Text")},
        {80, QStringLiteral("variabler Text")},
        {81, QStringLiteral("Ansicht vergößern")},
        {82, QStringLiteral("Objekte markieren")},
        {90, QStringLiteral("Unbenannt.qxf")},
        {91, QStringLiteral("Text erstellen")},
        {92, QStringLiteral("variablen Text erstellen")},
        {93, QStringLiteral("Rechteck erstellen")},
        {94, QStringLiteral("Kreis/Ellipse erstellen")},
        {103, QStringLiteral("neues Schild")},
        {108, QStringLiteral("Nummer")},
        {109, QStringLiteral("Text")},
        {110, QStringLiteral("Breite")},
        {111, QStringLiteral("Hoehe")},
        {112, QStringLiteral("X-Achse")},
        {113, QStringLiteral("Y-Achse")},
        {114, QStringLiteral("Bezug")},
        {115, QStringLiteral("Ausrichtung")},
        {116, QStringLiteral("Drehung")},
        {117, QStringLiteral("Neigung")},
        {118, QStringLiteral("Spiegeln")},
        {119, QStringLiteral("Radius")},
        {120, QStringLiteral("X-Mitte")},
        {121, QStringLiteral("Y-Mitte")},
        {122, QStringLiteral("Start")},
        {123, QStringLiteral("Ende")},
        {124, QStringLiteral("Krümmung")},
        {125, QStringLiteral("ObenLinks")},
        {126, QStringLiteral("ObenMitte")},
        {127, QStringLiteral("ObenRechts")},
        {128, QStringLiteral("MitteLinks")},
        {129, QStringLiteral("Mitte")},
        {130, QStringLiteral("MitteRechts")},
        {131, QStringLiteral("UntenLinks")},
        {132, QStringLiteral("UntenMitte")},
        {133, QStringLiteral("UntenRechts")},
        {134, QStringLiteral("linksbündig")},
        {135, QStringLiteral("zentriert")},
        {136, QStringLiteral("rechtsbündig")},
        {137, QStringLiteral("Block")},
        {138, QStringLiteral("Kein Textobjekt vorhanden !")},
        {139, QStringLiteral("Anpassung")},
        {140, QStringLiteral("voll")},
        {141, QStringLiteral("teilweise")},
        {142, QStringLiteral("keine")},
        {143, QStringLiteral("horizontal")},
        {144, QStringLiteral("vertikal")},
        {145, QStringLiteral("Durchlauftiefe")},
        {146, QStringLiteral("Tiefe")},
        {147, QStringLiteral("Reinigungstiefe")},
        {148, QStringLiteral("Pause")},
        {149, QStringLiteral("reinigen")},
        {150, QStringLiteral("normal")},
        {151, QStringLiteral("Durchbruch")},
        {152, QStringLiteral("Senden")},
        {153, QStringLiteral("Daten werden gesendet.")},
        {154, QStringLiteral("HPGL-Import")},
        {155, QStringLiteral("Konvertiere HPGL-Daten.")},
        {156, QStringLiteral("HPGL-Daten werden gelesen.")},
        // The file filters are cut at their capacity of 30 characters.
        {157, QStringLiteral("Schilddatei|*.qxf|Schilddatei ")},
        {158, QStringLiteral("Layoutdatei|*.tlf")},
        {159, QStringLiteral("Textdatei|*.txt")},
        {160, QStringLiteral("Schrifthöhe : ")},
        {161, QStringLiteral("Aktuelle Breite : ")},
        {162, QStringLiteral("Ideale Breite : ")},
        {163, QStringLiteral("Grundlinie : ")},
        {164, QStringLiteral("Schrift : ")},
        {165, QStringLiteral("Gravur : ")},
        {166, QStringLiteral("normal")},
        {167, QStringLiteral("keine")},
        {168, QStringLiteral("Durchbruch")},
        {169, QStringLiteral("keine Angaben")},
        {170, QStringLiteral("Normal")},
        {171, QStringLiteral("0,- €")},
        {172, QStringLiteral("Kunde : ")},
        {173, QStringLiteral("Datum : ")},
        {174, QStringLiteral("Material : ")},
        {175, QStringLiteral("Preis : ")},
        {176, QStringLiteral("Ludex Job Informationen")},
        {181, QStringLiteral("Distanz : ")},
        {182, QStringLiteral("Winkel : ")},
        {183, QStringLiteral("X : ")},
        {184, QStringLiteral("Y : ")},
        {187, QStringLiteral("Objekttyp")},
        {188, QStringLiteral("X-Pos")},
        {189, QStringLiteral("Y-Pos")},
        {190, QStringLiteral("Drehw.")},
        {191, QStringLiteral("Neigew.")},
        {192, QStringLiteral("Gravur")},
        {193, QStringLiteral("Bezugsp.")},
        {194, QStringLiteral("Foto")},
        {195, QStringLiteral("Oben/Links")},
        {196, QStringLiteral("Oben/Mitte")},
        {197, QStringLiteral("Oben/Rechts")},
        {198, QStringLiteral("Mitte/Links")},
        {199, QStringLiteral("Mitte/Mitte")},
        {200, QStringLiteral("Mitte/Rechts")},
        {201, QStringLiteral("Unten/Links")},
        {202, QStringLiteral("Unten/Mitte")},
        {203, QStringLiteral("Unten/Rechts")},
        {204, QStringLiteral("Art")},
        {205, QStringLiteral("fest")},
        {206, QStringLiteral("variabel")},
        {223, QStringLiteral("Es können nur einzelne Objekte bearbeitet werden !")},
        {278, QStringLiteral("Textdatei - Feldbezeichnung|*.")},
    };
}

// The mutex guards the four members below it. Their initial values are repeated in
// ResetMessageTexts, so a changed default has to be changed in both places.
struct Store {
    QMutex mutex;
    QHash<int, QString> texts = BuiltInTexts();
    QString fontColumnTitle = QStringLiteral("Schrift");
    QString heightColumnTitle = QStringLiteral("Höhe");
    QString dateLocale = QStringLiteral("de_DE");
};

Store &TheStore()
{
    // Built on the first call, which C++ makes safe between threads, so even the initialiser of
    // another static object finds the texts filled in.
    static Store store;
    return store;
}

} // namespace

QString MessageText(int number)
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    // value() returns an empty string for an unknown number and adds no entry. The copy is made
    // while the lock is held, so a later SetMessageText does not alter a text already handed out.
    return s.texts.value(number);
}

void SetMessageText(int number, const QString &text)
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    // Replaces the built-in text even when the new one is empty: after setting 55 to "",
    // MessageText(55) is empty and does not fall back to "mm". Setting 160 or 164 leaves the two
    // column titles as they were.
    s.texts.insert(number, text);
}

QString ShortDateText(const QDate &date)
{
    // Only the locale name is copied under the lock; the formatting runs after the inner block has
    // released it.
    QString name;
    {
        Store &s = TheStore();
        QMutexLocker lock(&s.mutex);
        name = s.dateLocale;
    }
    // The locale is built anew for each call, so a new name takes effect with the next date: de_DE
    // separates day, month and year with points, en_GB with slashes. An invalid date gives an
    // empty string.
    return QLocale(name).toString(date, QLocale::ShortFormat);
}

void SetDateLocale(const QString &name)
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    // The name is stored unchecked; QLocale interprets it when a date is formatted. Texts already
    // returned keep their old format.
    s.dateLocale = name;
}

QString FontColumnTitle()
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    return s.fontColumnTitle;
}

QString HeightColumnTitle()
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    return s.heightColumnTitle;
}

void SetDerivedColumnTitles(const QString &font, const QString &height)
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    // Both titles change under one lock, so two threads setting them cannot leave the font title
    // of one language beside the height title of the other.
    s.fontColumnTitle = font;
    s.heightColumnTitle = height;
}

void ResetMessageTexts()
{
    Store &s = TheStore();
    // The members are written directly because the setters take this same mutex, which is not
    // recursive: calling SetDateLocale from here would deadlock.
    QMutexLocker lock(&s.mutex);
    // The whole table is replaced, not merged, so a number that was set but has no built-in text
    // reads as empty again.
    s.texts = BuiltInTexts();
    s.dateLocale = QStringLiteral("de_DE");
    s.fontColumnTitle = QStringLiteral("Schrift");
    s.heightColumnTitle = QStringLiteral("Höhe");
}

} // namespace lx
