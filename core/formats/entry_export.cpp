#include "entry_export.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "entry_walk.h"
#include "output_file.h"
#include "string_table.h"

namespace {

// Large enough that a chunk's hand-over costs little beside it, small enough that the chunks
// in flight stay a few MiB each.
constexpr std::uint32_t kChunkEntries = 4096;
constexpr unsigned kMostChunksAhead = 16;

struct Chunk {
    StringOutput bytes;
    ExportNotes notes;
    std::unique_ptr<FormatSink> sink;
    std::exception_ptr error;
    bool done = false;
};

// The chunks of one export: claimed by workers in order, at most window ahead of the writer.
class ChunkQueue {
  public:
    ChunkQueue(std::uint32_t chunks, std::size_t window) : chunks_(chunks), slots_(window) {}

    // The next chunk to format, or nothing once all are claimed or the export stops.
    std::optional<std::uint32_t> Claim() {
        std::unique_lock lock(mutex_);
        claimable_.wait(
            lock, [&] { return stop_ || next_ >= chunks_ || next_ < written_ + slots_.size(); });
        if (stop_ || next_ >= chunks_) return std::nullopt;
        return next_++;
    }
    Chunk& Slot(std::uint32_t chunk) { return slots_[chunk % slots_.size()]; }
    void Done(std::uint32_t chunk) {
        const std::lock_guard lock(mutex_);
        Slot(chunk).done = true;
        formatted_.notify_all();  // the writer alone waits here
    }
    // Waits until chunk is formatted.
    Chunk& Wait(std::uint32_t chunk) {
        std::unique_lock lock(mutex_);
        formatted_.wait(lock, [&] { return Slot(chunk).done; });
        return Slot(chunk);
    }
    // The chunk is written: its slot is free for a later one.
    void Written(std::uint32_t chunk) {
        Chunk& slot = Slot(chunk);
        slot.bytes.Bytes().clear();
        slot.notes.Clear();
        slot.error = nullptr;
        const std::lock_guard lock(mutex_);
        slot.done = false;
        ++written_;
        claimable_.notify_one();  // one slot is free: one worker may claim a chunk
    }
    void Stop() {
        const std::lock_guard lock(mutex_);
        stop_ = true;
        claimable_.notify_all();
        formatted_.notify_all();
    }

  private:
    const std::uint32_t chunks_;
    std::vector<Chunk> slots_;
    std::mutex mutex_;
    // Apart, so that a formatted chunk wakes the writer and a written one a worker, never
    // every thread at once.
    std::condition_variable claimable_;
    std::condition_variable formatted_;
    std::uint32_t next_ = 0;
    std::uint32_t written_ = 0;
    bool stop_ = false;
};

void FormatChunk(const StringTable& table, const LabelDictionary& labels,
                 const ExportFormat& format, const FormatContext& context, Chunk& chunk,
                 std::uint32_t first, std::uint32_t last) {
    FormatContext own = context;
    own.notes = &chunk.notes;
    own.chunk = true;
    try {
        chunk.sink = format.make(chunk.bytes, own);
        try {
            WalkEntries(table, labels, *chunk.sink, first, last);
        } catch (...) {
            chunk.sink->Flush();  // the entries before the failure still count
            throw;
        }
        chunk.sink->Flush();
    } catch (...) {
        chunk.error = std::current_exception();
    }
}

}  // namespace

void ExportEntries(const StringTable& table, const LabelDictionary& labels,
                   const ExportFormat& format, const FormatContext& given, Output& out,
                   unsigned threads) {
    FormatContext context = given;
    // Room is made for the entries the file holds: its header may state far more.
    context.entries = table.WholeEntries();
    const std::unique_ptr<FormatSink> sink = format.make(out, context);
    sink->Begin();
    const std::uint32_t count = table.Count();
    const std::uint32_t chunks = count / kChunkEntries + (count % kChunkEntries != 0);
    const auto walkHere = [&] {
        try {
            WalkEntries(table, labels, *sink);
        } catch (...) {
            sink->Flush();
            throw;
        }
        sink->Finish();
    };
    if (threads <= 1 || chunks <= 1) {
        walkHere();
        return;
    }
    sink->Flush();  // what Begin wrote comes first

    threads = std::min<unsigned>(threads, chunks);
    // Writing is the slower side, so a few chunks ahead keep it busy; more only take memory.
    ChunkQueue queue(chunks, std::min(threads + 2, kMostChunksAhead));
    std::vector<std::jthread> workers;
    const auto work = [&] {
        while (const std::optional<std::uint32_t> chunk = queue.Claim()) {
            const std::uint32_t first = *chunk * kChunkEntries;
            FormatChunk(table, labels, format, context, queue.Slot(*chunk), first,
                        std::min(count, first + kChunkEntries));
            queue.Done(*chunk);
        }
    };
    struct StopAndJoin {
        ChunkQueue& queue;
        std::vector<std::jthread>& workers;
        ~StopAndJoin() {
            queue.Stop();
            workers.clear();
        }
    } stopAndJoin{queue, workers};
    // Workers the system refuses (a limit on tasks) leave the chunks to those it started; with
    // none, this thread walks the entries itself.
    try {
        for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    if (workers.empty()) {
        walkHere();
        return;
    }

    std::unique_ptr<FormatSink> previous;
    for (std::uint32_t k = 0; k < chunks; ++k) {
        Chunk& chunk = queue.Wait(k);
        if (chunk.sink) chunk.sink->Settle(previous.get(), chunk.bytes.Bytes());
        out.Write(chunk.bytes.Bytes());
        if (context.notes != nullptr) context.notes->Append(std::move(chunk.notes));
        if (chunk.error) std::rethrow_exception(chunk.error);
        previous = std::move(chunk.sink);
        queue.Written(k);
    }
    sink->Finish();
}
