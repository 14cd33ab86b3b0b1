// The background and the logo: decoded from the program's resources by the system's imaging
// component, laid one on the other once per DPI, and painted behind the controls.
#include "Md5FormWin32.h"
// After windows.h (through the form's header), which they need.
#include <wincodec.h>

#include <initializer_list>
#include <vector>

#include "ResourceIds.h"

namespace {

// A GIF from the program's resources, decoded into 32-bit BGRA with its transparency in the
// alpha channel.
bool DecodePicture(int resource, std::vector<BYTE>& bits, SIZE& size) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(resource), RT_RCDATA);
    if (!found) return false;
    auto* data = static_cast<BYTE*>(::LockResource(::LoadResource(module, found)));
    const DWORD length = ::SizeofResource(module, found);
    bool done = false;
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromMemory(data, length)) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                        WICBitmapDitherTypeNone, nullptr, 0,
                                        WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&width, &height))) {
        bits.resize(std::size_t(width) * height * 4);
        done = SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(bits.size()), bits.data()));
        size = {LONG(width), LONG(height)};
    }
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
        if (object) object->Release();
    }
    return done;
}

}  // namespace

void TMD5FormWin32::loadPictures() {
    DecodePicture(IDR_BACKGROUND, pictureBits_[0], pictureSize_[0]);
    DecodePicture(IDR_LOGO, pictureBits_[1], pictureSize_[1]);
}

void TMD5FormWin32::makePicture() {
    // The background with the logo on it, made once per DPI so that painting is a plain copy and
    // the labels can take their backgrounds from it as a brush; again when the window's size
    // changes. The background picture is laid from the top left, its stretch line drawn over
    // the room the window gained (BackgroundPieces), clipped to its control; the logo where its
    // control is.
    if (pictureBrush_) ::DeleteObject(pictureBrush_);
    if (picture_) ::DeleteObject(picture_);
    pictureBrush_ = nullptr;
    picture_ = nullptr;
    if (pictureBits_[0].empty()) return;
    // At 96 DPI first, the background's stretch line drawn over the room the window gained.
    const SIZE client = clientSize96();
    const TRect area = PlaceIn(ControlDescription(TControl::MD5Bg), client.cx, client.cy);
    const TRect logo = PlaceIn(ControlDescription(TControl::MD5Logo), client.cx, client.cy);
    const int width = area.width, height = area.height;
    std::vector<int> sourceColumn(std::size_t(width), -1), sourceRow(std::size_t(height), -1);
    for (const TPicturePiece& piece : BackgroundPieces(client.cx, client.cy)) {
        const auto map = [](std::vector<int>& source, int to, int toLength, int from,
                            int fromLength) {
            for (int i = 0; i < toLength; ++i) {
                if (to + i < int(source.size()))
                    source[std::size_t(to + i)] = from + i * fromLength / toLength;
            }
        };
        map(sourceColumn, piece.to.left, piece.to.width, piece.from.left, piece.from.width);
        map(sourceRow, piece.to.top, piece.to.height, piece.from.top, piece.from.height);
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first, as the decoder gives them
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    void* pixels = nullptr;
    const HBITMAP whole = ::CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!whole) return;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    auto* out = static_cast<BYTE*>(pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* pixel = out + (std::size_t(y) * width + x) * 4;
            pixel[0] = GetBValue(face), pixel[1] = GetGValue(face), pixel[2] = GetRValue(face);
            // The background where the pieces put it, the logo at its place over it.
            const POINT from[2] = {{sourceColumn[std::size_t(x)], sourceRow[std::size_t(y)]},
                                   {x - (logo.left - area.left), y - (logo.top - area.top)}};
            for (int layer = 0; layer < 2; ++layer) {
                const int px = from[layer].x, py = from[layer].y;
                if (px < 0 || py < 0 || px >= pictureSize_[layer].cx ||
                    py >= pictureSize_[layer].cy || pictureBits_[layer].empty()) {
                    continue;
                }
                const BYTE* in = pictureBits_[layer].data() +
                                 (std::size_t(py) * pictureSize_[layer].cx + px) * 4;
                for (int channel = 0; channel < 3; ++channel) {
                    pixel[channel] =
                        BYTE((in[channel] * in[3] + pixel[channel] * (255 - in[3])) / 255);
                }
            }
        }
    }
    if (dpi_ == 96) {
        picture_ = whole;
    } else {
        const HDC screen = ::GetDC(nullptr);
        const HDC from = ::CreateCompatibleDC(screen), to = ::CreateCompatibleDC(screen);
        picture_ = ::CreateCompatibleBitmap(screen, scaled(width), scaled(height));
        const HGDIOBJ oldFrom = ::SelectObject(from, whole), oldTo = ::SelectObject(to, picture_);
        ::SetStretchBltMode(to, HALFTONE);
        ::StretchBlt(to, 0, 0, scaled(width), scaled(height), from, 0, 0, width, height, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
        ::DeleteDC(from);
        ::DeleteDC(to);
        ::ReleaseDC(nullptr, screen);
        ::DeleteObject(whole);
    }
    pictureBrush_ = ::CreatePatternBrush(picture_);
    ::InvalidateRect(window_, nullptr, TRUE);
}

void TMD5FormWin32::paintBackground(HDC dc) const {
    RECT client;
    ::GetClientRect(window_, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    if (!picture_) return;
    const RECT area = placeOf(ControlDescription(TControl::MD5Bg));
    const HDC memory = ::CreateCompatibleDC(dc);
    const HGDIOBJ old = ::SelectObject(memory, picture_);
    ::BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, 0, 0,
             SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

void TMD5FormWin32::drawLogo(const DRAWITEMSTRUCT& item) const {
    if (!picture_) return;
    const RECT area = placeOf(ControlDescription(TControl::MD5Bg));
    const RECT logo = placeOf(ControlDescription(TControl::MD5Logo));
    const HDC memory = ::CreateCompatibleDC(item.hDC);
    const HGDIOBJ old = ::SelectObject(memory, picture_);
    ::BitBlt(item.hDC, 0, 0, item.rcItem.right, item.rcItem.bottom, memory, logo.left - area.left,
             logo.top - area.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}
