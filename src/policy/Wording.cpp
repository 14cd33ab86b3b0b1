#include "Wording.h"

#include "FileAccess.h"

#ifdef _WIN32
#include <winerror.h>
#else
#include <cerrno>
#endif

std::string ReasonText(std::uint32_t error) {
#ifdef _WIN32
    switch (error) {
        case ERROR_FILE_NOT_FOUND: return "找不到文件";
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY: return "找不到路径";
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return "找不到网络路径";
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR: return "网络连接已断开";
        case ERROR_ACCESS_DENIED: return "拒绝访问";
        case ERROR_SHARING_VIOLATION: return "另一个程序正在使用此文件";
        case ERROR_LOCK_VIOLATION: return "文件的一部分已被另一个程序锁定";
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_IO_DEVICE:
        case ERROR_GEN_FAILURE: return "输入/输出错误";
        case ERROR_NOT_READY:
        case ERROR_DEVICE_NOT_CONNECTED: return "设备未就绪";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "磁盘空间不足";
        case ERROR_FILE_TOO_LARGE: return "文件太大";
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW: return "文件名太长";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_NO_UNICODE_TRANSLATION: return "文件名无效";
        case ERROR_WRITE_PROTECT: return "磁盘被写保护";
        case ERROR_TOO_MANY_OPEN_FILES: return "打开的文件过多";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_NO_SYSTEM_RESOURCES: return "内存不足";
        default: return SystemErrorText(error);
    }
#else
    switch (static_cast<int>(error)) {
        case ENOENT: return "找不到文件";
        case ENOTDIR: return "路径中有一项不是文件夹";
        case EACCES:
        case EPERM: return "拒绝访问";
        case EWOULDBLOCK:
        case EBUSY:
        case ETXTBSY: return "另一个程序正在使用此文件";
        case EIO: return "输入/输出错误";
        case ENOSPC:
        case EDQUOT: return "磁盘空间不足";
        case EFBIG: return "文件太大";
        case ENAMETOOLONG: return "文件名太长";
        case ELOOP: return "符号链接层数过多";
        case EMLINK: return "链接数过多";
        case EROFS: return "只读文件系统";
        case EISDIR: return "这是一个文件夹";
        case EMFILE:
        case ENFILE: return "打开的文件过多";
        case ENOMEM: return "内存不足";
        default: return SystemErrorText(error);
    }
#endif
}

namespace {

constexpr char ChangedWhileRead[] = "读取时文件被修改";

}  // namespace

std::string ResultLine(const TFileResult& result) {
    switch (result.outcome) {
        case TOutcome::Pending: return {};
        case TOutcome::Digested: return DigestToText(result.digest);
        case TOutcome::Missing: return "文件不存在";
        case TOutcome::NotRegular: return "不是普通文件";
        case TOutcome::OpenFailed: return "无法打开：" + ReasonText(result.error);
        case TOutcome::ReadFailed: return "读取出错：" + ReasonText(result.error);
        case TOutcome::Changed: return ChangedWhileRead;
    }
    return {};
}

std::string FailureMessage(const TEntry& entry) {
    const TFileResult& result = entry.result;
    const std::string path = DisplayTextOf(entry.path);
    if (result.outcome == TOutcome::OpenFailed) {
        return "Cannot open file \"" + path + "\". " + ReasonText(result.error);
    }
    const std::string reason =
        result.outcome == TOutcome::Changed ? ChangedWhileRead : ReasonText(result.error);
    return "无法读取文件“" + path + "”：" + reason;
}

std::string CheckProblemText(const TCheckProblem& problem) {
    switch (problem.kind) {
        case TCheckProblemKind::UnknownLine: return "无法识别的行";
        case TCheckProblemKind::NoName: return "缺少文件名";
        case TCheckProblemKind::BadEscape:
            return "文件名中有无法识别的转义（只认 \\\\、\\n 和 \\r）";
        case TCheckProblemKind::NulInName: return "文件名中有空字符";
        case TCheckProblemKind::BadDigest: return "MD5 值应是 32 位十六进制数";
        case TCheckProblemKind::ResultsLineWithoutDigest: return "结果文件中这一行没有 MD5";
        case TCheckProblemKind::OtherDigest:
            switch (problem.hexDigits) {
                case 40: return "不是 MD5（看起来是 SHA-1）";
                case 56: return "不是 MD5（看起来是 SHA-224）";
                case 64: return "不是 MD5（看起来是 SHA-256）";
                case 96: return "不是 MD5（看起来是 SHA-384）";
                case 128: return "不是 MD5（看起来是 SHA-512）";
                default: return "不是 MD5";
            }
    }
    return {};
}

std::string CheckFileErrorText(const std::string& path, const TCheckFile& checkFile) {
    const std::string shown = DisplayTextOf(path);
    const auto cannotRead = [&](const std::string& why) {
        return "无法读取校验文件“" + shown + "”：" + why;
    };
    switch (checkFile.failure) {
        case TCheckFileFailure::None: return {};
        case TCheckFileFailure::Missing: return cannotRead("文件不存在");
        case TCheckFileFailure::NotRegular:
            return cannotRead("不是普通文件（是文件夹、设备或管道）");
        case TCheckFileFailure::OpenFailed:
        case TCheckFileFailure::ReadFailed: return cannotRead(ReasonText(checkFile.systemError));
        case TCheckFileFailure::NoUsableLine: return "校验文件“" + shown + "”中没有可用的 MD5 行";
    }
    return {};
}

std::string PasteProblemText(const TPastedDigest& pasted) {
    switch (pasted.problem) {
        case TPasteProblem::None: return {};
        case TPasteProblem::NoText: return "剪贴板中没有文字";
        case TPasteProblem::OtherHex:
            if (pasted.hexDigits == 40) return "剪贴板中是 SHA-1 值，不是 MD5 值";
            if (pasted.hexDigits == 64) return "剪贴板中是 SHA-256 值，不是 MD5 值";
            return "剪贴板中是 " + std::to_string(pasted.hexDigits) +
                   " 位十六进制数，MD5 值是 32 位";
        case TPasteProblem::NoDigest: {
            std::string start = DisplayTextOf(pasted.start.substr(0, 40));
            if (pasted.start.size() > 40) start += "…";
            return "剪贴板中没有 MD5 值：" + start;
        }
    }
    return {};
}

std::string SaveErrorText(const std::string& target, std::uint32_t error) {
    return "无法保存文件“" + DisplayTextOf(target) + "”：" + ReasonText(error);
}

std::string UnwritableNameText(const std::string& path) {
    return "无法把文件名“" + DisplayTextOf(path) +
           "”写入结果文件：其中有 GBK（代码页 936）无法表示的字符";
}
