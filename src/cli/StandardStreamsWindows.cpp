// The command line on the process's standard streams on Windows. A console is written in UTF-16
// through WriteConsoleW, so that every name shows as the console's own `dir` shows it whatever
// its code page (bytes written to it would be read in that code page: UTF-8 in one that reads
// GBK is mojibake). A pipe or a file gets UTF-8, each line ending in CR LF as a console program's
// text does: what a script or another program reads is the same whatever the code page.
#include <windows.h>

#include <algorithm>
#include <ostream>
#include <streambuf>
#include <string>

#include "CommandLine.h"

namespace {

// How many bytes at the end of text begin a UTF-8 character that has not come whole yet.
std::size_t UnfinishedTail(const std::string& text) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) != 0x80) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
    }
    return 0;
}

class TStandardOutput final : public std::streambuf {
public:
    explicit TStandardOutput(DWORD which) : handle_(::GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
                   ::GetConsoleMode(handle_, &mode);
    }
    ~TStandardOutput() override { sync(); }

protected:
    int_type overflow(int_type byte) override {
        if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
        put(static_cast<char>(byte));
        return byte;
    }

    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        for (std::streamsize i = 0; i < count; ++i) put(bytes[i]);
        return count;
    }

    int sync() override {
        writeOut(pending_.size() - (console_ ? UnfinishedTail(pending_) : 0));
        return 0;
    }

private:
    static constexpr std::size_t BufferSize = 64 * 1024;

    void put(char byte) {
        if (byte == '\n') pending_ += '\r';
        pending_ += byte;
        if (pending_.size() >= BufferSize) sync();
    }

    // Writes the first count bytes and keeps the rest.
    void writeOut(std::size_t count) {
        if (count == 0) return;
        if (console_) {
            const int units = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(),
                                                    static_cast<int>(count), nullptr, 0);
            std::wstring text(static_cast<std::size_t>(std::max(units, 0)), L'\0');
            ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(count), text.data(),
                                  units);
            for (std::size_t done = 0; done < text.size();) {
                DWORD written = 0;
                const DWORD piece =
                    static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
                if (!::WriteConsoleW(handle_, text.data() + done, piece, &written, nullptr) ||
                    written == 0) {
                    break;
                }
                done += written;
            }
        } else {
            for (std::size_t done = 0; done < count;) {
                DWORD written = 0;
                if (!::WriteFile(handle_, pending_.data() + done, static_cast<DWORD>(count - done),
                                 &written, nullptr) ||
                    written == 0) {
                    break;  // a closed pipe or a full disk: what is printed is lost, as with any
                            // program's
                }
                done += written;
            }
        }
        pending_.erase(0, count);
    }

    HANDLE handle_;
    bool console_ = false;
    std::string pending_;
};

}  // namespace

int RunCommandLineOnStandardStreams(const std::vector<std::string>& arguments) {
    TStandardOutput outBuffer(STD_OUTPUT_HANDLE), errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer), err(&errBuffer);
    const int status = RunCommandLine(arguments, out, err);
    out.flush();
    err.flush();
    return status;
}
