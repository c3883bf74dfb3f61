#pragma once
// Readers and writers of the main settings file conventions, shared by the
// files that make up the program options. Not for use outside them.
#include <QString>
#include <cmath>
#include <cstdint>

#include "platform/ini_file.h"
#include "platform/real6.h"

namespace lx::option_io {

// Leading and trailing blanks of a value do not survive the file, so some
// separators are stored between two acute accents.
inline constexpr QChar kQuote(0x00B4);

inline QString QuotedDefault(const char *inner)
{
    return QString(kQuote) + QLatin1String(inner) + kQuote;
}

// Integers kept in a byte or int16 field keep their low bits.
class Reader {
public:
    explicit Reader(const IniFile &ini)
        : m_ini(ini)
    {
    }
    std::int32_t Int(const QString &s, const char *k, int def) const { return m_ini.ReadInteger(s, Key(k), def); }
    std::uint8_t Byte(const QString &s, const char *k, int def) const { return std::uint8_t(Int(s, k, def)); }
    std::int16_t Short(const QString &s, const char *k, int def) const { return std::int16_t(Int(s, k, def)); }
    bool Bool(const QString &s, const char *k, bool def) const { return m_ini.ReadBool(s, Key(k), def); }
    QString Str(const QString &s, const char *k, const QString &def) const
    {
        return m_ini.ReadString(s, Key(k), def);
    }
    // An integer in the file, a 6-byte real factor in memory.
    double Scaled(const QString &s, const char *k, int def, double scale) const
    {
        return RoundToReal6(Int(s, k, def) / scale);
    }
    // Every quoting character is dropped, also one inside the value.
    QString Quoted(const QString &s, const char *k, const QString &def) const
    {
        QString value = Str(s, k, def);
        value.remove(kQuote);
        return value;
    }

private:
    static QString Key(const char *k) { return QString::fromUtf8(k); }
    const IniFile &m_ini;
};

class Writer {
public:
    explicit Writer(IniFile &ini)
        : m_ini(ini)
    {
    }
    void Int(const QString &s, const char *k, std::int32_t v) { m_ini.WriteInteger(s, Key(k), v); }
    void Bool(const QString &s, const char *k, bool v) { m_ini.WriteBool(s, Key(k), v); }
    void Str(const QString &s, const char *k, const QString &v) { m_ini.WriteString(s, Key(k), v); }
    void Scaled(const QString &s, const char *k, double v, double scale)
    {
        Int(s, k, std::int32_t(std::nearbyint(v * scale)));
    }
    void Quoted(const QString &s, const char *k, const QString &v) { Str(s, k, kQuote + v + kQuote); }

private:
    static QString Key(const char *k) { return QString::fromUtf8(k); }
    IniFile &m_ini;
};

// Keeps the writes of one save in memory and writes them as one file
// replacement; an exception on the way still ends the update.
class UpdateScope {
public:
    explicit UpdateScope(IniFile &ini)
        : m_ini(ini)
    {
        m_ini.BeginUpdate();
    }
    ~UpdateScope()
    {
        if (m_open) {
            try {
                m_ini.EndUpdate();
            } catch (...) {
                // Already unwinding from another error; that one is reported.
            }
        }
    }
    UpdateScope(const UpdateScope &) = delete;
    UpdateScope &operator=(const UpdateScope &) = delete;
    void Commit()
    {
        m_open = false;
        m_ini.EndUpdate();
    }

private:
    IniFile &m_ini;
    bool m_open = true;
};

} // namespace lx::option_io
