// GBK through iconv; see TextDecoding.h.
#include <iconv.h>

#include "TextDecoding.h"

namespace {

const iconv_t NoConverter = reinterpret_cast<iconv_t>(-1);

iconv_t OpenConverter(const char* to, const char* from) { return ::iconv_open(to, from); }

std::optional<std::string> Convert(void* handle, std::string_view text) {
    const auto converter = static_cast<iconv_t>(handle);
    if (converter == NoConverter) return std::nullopt;
    ::iconv(converter, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // Either way a character takes at most two bytes per input byte (GBK's two bytes become at
    // most three of UTF-8; a UTF-8 byte never becomes more than one of GBK), plus a few spare.
    std::string out(text.size() * 2 + 8, '\0');
    char* input = const_cast<char*>(text.data());
    std::size_t inputLeft = text.size();
    char* output = out.data();
    std::size_t outputLeft = out.size();
    if (::iconv(converter, &input, &inputLeft, &output, &outputLeft) == static_cast<size_t>(-1) ||
        inputLeft != 0) {
        return std::nullopt;
    }
    out.resize(out.size() - outputLeft);
    return out;
}

}  // namespace

TGbkText::TGbkText()
    : toUtf8_(OpenConverter("UTF-8", "GBK")), fromUtf8_(OpenConverter("GBK", "UTF-8")) {}

TGbkText::~TGbkText() {
    for (void* handle : {toUtf8_, fromUtf8_}) {
        if (static_cast<iconv_t>(handle) != NoConverter)
            ::iconv_close(static_cast<iconv_t>(handle));
    }
}

std::optional<std::string> TGbkText::toUtf8(std::string_view gbk) { return Convert(toUtf8_, gbk); }

std::optional<std::string> TGbkText::fromUtf8(std::string_view utf8) {
    return Convert(fromUtf8_, utf8);
}
