#pragma once
// Windows single-byte code pages as our own tables. Every byte decodes and
// re-encodes to itself; characters a page cannot hold become "?" (one "?"
// for a character beyond 16 bits, too).
#include <QByteArray>
#include <QString>

namespace lx {

enum class CodePage { Cp1252, Cp1250, Cp850 };

QString DecodeCodePage(CodePage page, const char *data, qsizetype length);
QString DecodeCodePage(CodePage page, const QByteArray &bytes);
QByteArray EncodeCodePage(CodePage page, const QString &text);
// True when the bytes decode to text.
bool CodePageTextEquals(CodePage page, const char *data, qsizetype length, QStringView text);
// The same into out, which has room for text.size() bytes; returns the bytes written.
qsizetype EncodeCodePageInto(CodePage page, QStringView text, char *out);
char16_t CodePageChar(CodePage page, unsigned char byte);
// False when the page has no byte for the character.
bool CodePageByte(CodePage page, char16_t ch, unsigned char &byte);

// The code page that stands for "ANSI" in files (short strings, INI files).
CodePage AnsiCodePage();
void SetAnsiCodePage(CodePage page);

inline QString FromAnsi(const QByteArray &bytes) { return DecodeCodePage(AnsiCodePage(), bytes); }
inline QByteArray ToAnsi(const QString &text) { return EncodeCodePage(AnsiCodePage(), text); }

} // namespace lx
