#include "po_format.h"

#include <algorithm>
#include <array>
#include <functional>

#include "output_file.h"
#include "translation_rows.h"
#include "utf8.h"

namespace {

constexpr std::size_t kBatch = std::size_t{64} << 10;

// Appends keyword and text as a PO string; a text of several lines as "" and then one string
// per line, as gettext writes them.
void AppendPoString(std::string& out, std::string_view keyword, std::string_view text) {
    out.append(keyword);
    const std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos || lf + 1 == text.size()) {
        out.append(" \"");
        AppendPoEscaped(out, text);
        out.append("\"\n");
        return;
    }
    out.append(" \"\"\n");
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        out.push_back('"');
        AppendPoEscaped(out, text.substr(start, end - start));
        out.append("\"\n");
        start = end;
    }
}

std::string HeaderText(std::string_view tableName, bool templateFile) {
    std::string header = templateFile ? "# Translation template for " : "# Translation of ";
    header.append(tableName);
    header.append(
        ".\n"
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Project-Id-Version: ");
    AppendPoEscaped(header, tableName);
    header.append(
        "\\n\"\n"
        "\"PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n\"\n"
        "\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n"
        "\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n"
        "\"Language: \\n\"\n"
        "\"MIME-Version: 1.0\\n\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Content-Transfer-Encoding: 8bit\\n\"\n"
        "\n");
    return header;
}

std::string ReferenceName(const std::string& name) {
    if (name.find_first_of(" \t") == std::string::npos) return name;
    return std::string(kIsolateStart) + name + std::string(kIsolateEnd);
}

}  // namespace

// Only quotes, backslashes, LF and TAB are escaped. Other control bytes go as they are, as
// gettext writes most of them: translate-toolkit, which csv2po and many editors read PO with,
// keeps an octal or \a \b \f \v escape as its letters and writes it back with a second
// backslash, which would change the text.
void AppendPoEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\\' && c != '\n' && c != '\t' && c != '\r') continue;
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                break;  // CR, only ever before LF: the LF stands for both
        }
    }
    out.append(text.substr(plain));
}

const char* PoUnfitReason(std::string_view text) {
    if (!IsValidUtf8(text)) return "its text is not valid UTF-8";
    // gettext parts msgctxt from msgid with EOT, and its tools refuse the whole file when a
    // string holds one, however it is written.
    if (text.find('\x04') != std::string_view::npos)
        return "its text holds the byte 04 (EOT), gettext's context separator, which its tools "
               "refuse in a PO file";
    bool crlf = false, lf = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n')
                return "its text has a CR without LF, which PO cannot carry";
            crlf = true;
            ++i;
        } else if (text[i] == '\n') {
            lf = true;
        }
    }
    if (crlf && lf) return "its text mixes CR LF and LF line ends, which PO cannot carry";
    return nullptr;
}

std::uint64_t PoContexts::Key(std::string_view context, std::string_view text) {
    const std::hash<std::string_view> hash;
    // The msgid as written: its CR LF are LF, so texts that differ only there are one msgid.
    std::uint64_t textHash = 0;
    if (text.find('\r') == std::string_view::npos) {
        textHash = hash(text);
    } else {
        std::string written(text);
        std::erase(written, '\r');
        textHash = hash(written);
    }
    return ((hash(context) * 0x9E3779B97F4A7C15ull) ^ textHash) | 1;
}

void PoContexts::Prefetch(std::uint64_t key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[(key >> 7) & (slots_.size() - 1)]);
}

void PoContexts::Reserve(std::size_t pairs) {
    std::size_t size = 1024;
    while (size * 3 < pairs * 4) size *= 2;  // at most three quarters full
    if (size <= slots_.size()) return;
    std::vector<std::uint64_t> old = std::move(slots_);
    slots_.assign(size, 0);
    for (const std::uint64_t kept : old) {
        if (kept == 0) continue;
        std::size_t i = (kept >> 7) & (slots_.size() - 1);
        while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
        slots_[i] = kept;
    }
}

bool PoContexts::Insert(std::uint64_t key) {
    if ((used_ + 1) * 4 > slots_.size() * 3)
        Reserve(std::max({expected_, used_ * 2, std::size_t{1024}}));
    std::size_t i = (key >> 7) & (slots_.size() - 1);
    for (; slots_[i] != 0; i = (i + 1) & (slots_.size() - 1))
        if (slots_[i] == key) return false;
    slots_[i] = key;
    ++used_;
    return true;
}

std::string_view PoContexts::Unique(std::string_view label, std::string_view text,
                                    std::uint32_t index, std::uint64_t key) {
    if (Insert(key)) return label;
    for (std::uint32_t attempt = 1;; ++attempt) {
        context_.assign(label);
        context_.append(" #");
        context_.append(std::to_string(index));
        if (attempt > 1) context_.append("." + std::to_string(attempt));
        if (Insert(Key(context_, text))) return context_;
    }
}

PoExportSink::PoExportSink(Output& out, const FormatContext& context, bool templateFile)
    : out_(out),
      context_(context),
      templateFile_(templateFile),
      tableName_(Utf8TableName(context.tableName)),
      referenceName_(ReferenceName(tableName_)),
      contexts_(std::make_unique<PoContexts>(context.entries)) {}

void PoExportSink::Begin() {
    buffer_ += HeaderText(tableName_, templateFile_);
}

void PoExportSink::Take(const EntryRef& entry) {
    if (entry.text.empty()) return;
    if (const char* reason = PoUnfitReason(entry.text)) {
        context_.notes->Add("entry " + std::to_string(entry.index) + ": " + reason +
                            "; left out of the po (pack keeps its bytes)");
        return;
    }
    std::array<char, 10> fallback{};
    std::string_view label = ShownLabel(entry.label, entry.hash, fallback);
    // A label with EOT, gettext's context separator, would make its tools refuse the file.
    if (label.find('\x04') != std::string_view::npos) label = FallbackLabel(entry.hash, fallback);
    buffer_.append("#. hash 0x");
    AppendHash(buffer_, entry.hash);
    buffer_.append("\n#: ");
    AppendLocation(buffer_, referenceName_, entry.index);
    buffer_.push_back('\n');
    if (context_.chunk) {
        // The label's view stays valid only when it is a list line; a fallback is made again.
        std::array<char, 10> own{};
        const bool isFallback = label == FallbackLabel(entry.hash, own);
        const std::size_t begin = flushed_ + buffer_.size() + 9;  // after: msgctxt "
        AppendPoString(buffer_, "msgctxt", label);
        pending_.push_back({isFallback ? std::string_view{} : label, entry.text,
                            PoContexts::Key(label, entry.text), entry.hash, entry.index, begin,
                            flushed_ + buffer_.size() - 2});
    } else {
        AppendPoString(buffer_, "msgctxt", contexts_->Unique(label, entry.text, entry.index));
    }
    AppendPoString(buffer_, "msgid", entry.text);
    buffer_.append("msgstr \"\"\n\n");
    if (buffer_.size() >= kBatch) Flush();
}

void PoExportSink::Flush() {
    out_.Write(buffer_);
    flushed_ += buffer_.size();
    buffer_.clear();
}

void PoExportSink::Settle(FormatSink* previous, std::string& bytes) {
    if (previous != nullptr) contexts_ = std::move(static_cast<PoExportSink*>(previous)->contexts_);
    std::string settled;
    std::size_t copied = 0;
    for (std::size_t k = 0; k < pending_.size(); ++k) {
        const Pending& entry = pending_[k];
        if (k + 8 < pending_.size()) contexts_->Prefetch(pending_[k + 8].key);
        std::array<char, 10> fallback{};
        const std::string_view label =
            entry.label.data() != nullptr ? entry.label : FallbackLabel(entry.hash, fallback);
        const std::string_view context =
            contexts_->Unique(label, entry.text, entry.index, entry.key);
        if (context.size() == label.size()) continue;  // unique as it is
        settled.append(bytes, copied, entry.begin - copied);
        AppendPoEscaped(settled, context);
        copied = entry.end;
    }
    pending_.clear();
    if (copied == 0) return;
    settled.append(bytes, copied);
    bytes = std::move(settled);
}
