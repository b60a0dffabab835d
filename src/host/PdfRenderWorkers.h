#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/PdfPageJob.h"

namespace orvane {

// Renders the pages of one job in a few worker processes of our own, each with its own PDF
// library: the library renders one page at a time per process, and a PDF that crashes or hangs it
// takes down only a worker. The worker program is the render program beside the application (or
// a test's helper) started with `serveArgument`, whose main hands over to serve().
//
// The protocol, one line each way per page: the parent writes the job as one line of JSON, then
// page numbers; the worker answers "<page> ok" once the page's file is written or "<page> failed".
// A worker gets at most two pages ahead of its answers, so it never waits for the next number and
// never holds more than one page's pixels.
class PdfRenderWorkers {
public:
    static constexpr const char* serveArgument = "--render-pdf-pages";

    static int defaultProcesses();

    struct Options {
        // The program and its arguments (serveArgument among them).
        std::string program;
        std::vector<std::string> arguments;
        // Processes started for a job, fewer when it has fewer pages: one per core, at most three
        // (each holds a PDF library and a page's pixels).
        int processes = defaultProcesses();
        // A worker that answers nothing for this long about a page it was given is ended.
        std::chrono::milliseconds pageTimeLimit = std::chrono::minutes(2);
    };

    // Renders `pages` (1-based, ascending, without repeats) and answers the pages whose file was
    // written, in ascending order. A page the worker could not render, or was rendering when it
    // died or was ended, is left out; its other pages go to the remaining workers. Blocks the
    // calling thread until every worker has answered or ended; any thread.
    static std::vector<int> render(const Options& options, const PdfPageJob& job,
                                   const std::vector<int>& pages);

    // The worker's side: reads the job and page numbers from standard input and answers on
    // standard output, until the input ends. `beforePage` runs before each page (tests make a
    // worker fail there). Answers the process's exit status.
    static int serve(const std::function<void(int page)>& beforePage = {});
};

}  // namespace orvane
