#pragma once
// A JSON text built piece by piece, for what the binding hands the page: numbers with 17
// significant digits so that they read back exactly, null for what is not finite.

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

class JsonText {
public:
    JsonText& Raw(std::string_view text) {
        m_text += text;
        return *this;
    }
    JsonText& Number(double x) {
        if (!std::isfinite(x)) {
            m_text += "null";
            return *this;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", x);
        m_text += text;
        return *this;
    }
    JsonText& String(std::string_view s) {
        m_text += '"';
        for (const char c : s) {
            if (c == '"' || c == '\\') {
                m_text += '\\';
                m_text += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                m_text += escaped;
            } else {
                m_text += c;
            }
        }
        m_text += '"';
        return *this;
    }
    // `"name": ` after a comma unless first.
    JsonText& Key(std::string_view name) {
        if (!m_text.empty() && m_text.back() != '{' && m_text.back() != '[') {
            m_text += ", ";
        }
        String(name);
        m_text += ": ";
        return *this;
    }
    // A comma unless first in its array.
    JsonText& Next() {
        if (!m_text.empty() && m_text.back() != '[' && m_text.back() != '{') {
            m_text += ", ";
        }
        return *this;
    }
    template <class Values>
    JsonText& Array(const Values& values) {
        m_text += '[';
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) {
                m_text += ", ";
            }
            Number(values[i]);
        }
        m_text += ']';
        return *this;
    }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};
