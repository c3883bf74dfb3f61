#include "platform/message_texts.h"

#include <QHash>
#include <QMutex>

namespace lx {

namespace {

// Built-in German values that hold until the language files are loaded.
QHash<int, QString> BuiltInTexts()
{
    return {
        {2, QStringLiteral("Gültige Werte liegen zwischen ")},
        {3, QStringLiteral(" und ")},
        {4, QStringLiteral(" !")},
        {169, QStringLiteral("keine Angaben")},
        {170, QStringLiteral("Normal")},
        {171, QStringLiteral("0,- €")},
    };
}

struct Store {
    QMutex mutex;
    QHash<int, QString> texts = BuiltInTexts();
};

Store &TheStore()
{
    static Store store;
    return store;
}

} // namespace

QString MessageText(int number)
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    return s.texts.value(number);
}

void SetMessageText(int number, const QString &text)
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    s.texts.insert(number, text);
}

void ResetMessageTexts()
{
    Store &s = TheStore();
    QMutexLocker lock(&s.mutex);
    s.texts = BuiltInTexts();
}

} // namespace lx
