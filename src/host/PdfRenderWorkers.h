#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/PdfPageFiles.h"
#include "host/PdfPageJob.h"

namespace orvane {

// Renders the pages of one job in a few worker processes of our own, each with its own PDF
// library: the library renders one page at a time per process, and a PDF that crashes or hangs it
// takes down only a worker. The worker program is the render program beside the application (or
// a test's helper) started with `serveArgument`, whose main hands over to serve().
//
// The protocol, one line each way per page: the parent writes the job as one line of JSON, then
// page numbers. The worker says "ready" once it has taken on its limits and read the job, then
// answers "<page> ok" once the page's file is written, "<page> too large" when the page has more
// pixels than its share, or "<page> failed". A worker gets at most two pages ahead of its
// answers, so it never waits for the next number and never holds more than one page's pixels.
//
// A PDF may make the library loop or grow without end, so each worker carries its bounds with it
// (Limits, handed over as arguments after the caller's own): a memory limit, a share of the job's
// pixels, processor time per page, and death with the process that started it. A worker past one
// of them ends as if it had crashed. The parent holds every worker to the same processor time,
// so that a program that never takes on its own bound is ended as well. The system ties a
// worker's life to the thread that started it, which render() keeps blocked until every worker
// has ended.
//
// A worker that ends before it is ready never ran PDF code: it counts as one that could not be
// started, so a broken program leaves the job to the caller. A page that crashes a worker with a
// share of the job's budget (a worker short of memory ends so) is tried once more, after the
// others, in a worker of its own with the whole budget, as a page too large for its share of the
// pixels is. Any other page that ends a ready worker is lost, never rendered elsewhere, so a PDF
// made to loop or grow stays bounded; the pages after it go to the remaining workers or, once
// none remains, to a new worker with the whole budget, in a job of one worker too.
//
// A worker's standard error goes nowhere, so that nothing it prints reaches the application's
// terminal (a worker past its memory limit aborts with a line of the C++ runtime's). Every page
// left out of the answer is one line of the application's log instead, saying why: it ended its
// worker (and how the worker ended), it was too large for the whole budget, it could not be
// rendered or written, no worker could be started for it, or the job's paths cannot be handed
// over.
class PdfRenderWorkers {
public:
    static constexpr const char* serveArgument = "--render-pdf-pages";

    // What one worker may use; the defaults are those of a job's only worker.
    struct Limits {
        // Bytes of data (heap and private mappings) the worker may take on beyond what it holds
        // when it starts (and sanitizerMemory), set as its RLIMIT_DATA before the PDF library
        // allocates anything; an allocation past it fails.
        std::uint64_t memory = defaultMemoryBeyondPixels + 4 * PdfPageFiles::maxPixels;
        // The most pixels a page the worker renders may have.
        std::uint64_t pixels = PdfPageFiles::maxPixels;
        // Processor time the worker may spend on one page, at least (the system counts whole
        // seconds); past it the system ends the worker.
        std::chrono::seconds processorTimePerPage = defaultProcessorTimePerPage;
        // The process that started the worker; a worker whose parent is another (the starter
        // died before the worker could tie its life to it) ends at once. 0: not checked.
        pid_t parent = 0;
    };

    // Data a worker may hold beyond its pixels: the PDF library with the fonts and images of a
    // page, Qt, and the page being encoded.
    static constexpr std::uint64_t defaultMemoryBeyondPixels = 256 * 1024 * 1024;
    // In a build under AddressSanitizer or ThreadSanitizer, what the sanitizer's runtime maps for
    // itself as the worker runs (freed memory held in quarantine, traces and metadata), which the
    // system counts against the same limit: a worker's limit leaves room for it on top of the
    // worker's own memory, so that the worker keeps the memory it is given.
    static constexpr std::uint64_t sanitizerMemory =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        256 * 1024 * 1024;
#else
        0;
#endif
    // Processor time one page may take, the system's included: the heaviest real slides measured
    // (a chart of 100,000 points drawn as vector circles) take the PDF library about 80 s, four
    // fifths of it in the system as its allocator gives memory back and takes it again for every
    // path. System time counts because it is the page's own work: a page made to loop through
    // the allocator would otherwise run for several times its bound. A page past this is a PDF
    // made to loop; the margin leaves room for a slower machine.
    static constexpr std::chrono::seconds defaultProcessorTimePerPage{600};

    static int defaultProcesses();

    struct Options {
        // The program and its arguments (serveArgument among them).
        std::string program;
        std::vector<std::string> arguments;
        // Processes started for a job, fewer when it has fewer pages: one per core, at most three
        // (each holds a PDF library and a page's pixels).
        int processes = defaultProcesses();
        // A worker on a page that spends no processor time for this long waits for something
        // that will not come, and is ended. A busy one is bounded by its processor time instead
        // (processorTimePerPage), which the machine's load does not stretch.
        std::chrono::milliseconds pageTimeLimit = std::chrono::minutes(2);
        // The pixels of the pages a job's workers render at once: each worker started gets an
        // equal share, so that a job holds no more page pixels than one page rendered in this
        // process may have, however many workers it runs. A page too large for its share is
        // rendered after the others, in a worker of its own with the whole budget.
        std::uint64_t pixelBudget = PdfPageFiles::maxPixels;
        // Each worker's memory limit is this plus four bytes for each pixel of its share; a
        // page that needs more than a share is given the whole budget's as a page with too many
        // pixels is.
        std::uint64_t memoryBeyondPixels = defaultMemoryBeyondPixels;
        std::chrono::seconds processorTimePerPage = defaultProcessorTimePerPage;
    };

    // Renders `pages` (1-based, ascending, without repeats) and answers the pages whose file was
    // written, in ascending order. A page the worker could not render, or was rendering when it
    // died or was ended (and, when it crashed one of several workers, again when it crashed the
    // worker of its own), is left out; its other pages go to the remaining workers, or to a new
    // one once none remains. None when not one worker became ready (the program is missing, not
    // executable or not a worker, refused its limits, or the system starts no more processes), so
    // that the caller can render the pages itself. Blocks the calling thread until every worker
    // has answered or ended; any thread.
    static std::optional<std::vector<int>> render(const Options& options, const PdfPageJob& job,
                                                  const std::vector<int>& pages);

    // The limit arguments handed to a worker, and reading them back: a limit not given keeps its
    // default; none when an argument is not one of them or its value is not a whole number.
    static std::vector<std::string> limitArguments(const Limits& limits);
    static std::optional<Limits> readLimits(const std::vector<std::string_view>& arguments);

    // The worker's side: takes on the limits, then reads the job and page numbers from standard
    // input and answers on standard output, until the input ends. `beforePage` runs before each
    // page, under its processor time limit (tests make a worker fail there). Answers the
    // process's exit status.
    static int serve(const Limits& limits, const std::function<void(int page)>& beforePage = {});
};

}  // namespace orvane
