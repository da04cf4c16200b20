#include "Communication/DatabaseCommunication.h"
#include "ScriptedServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace juce
{
// The loop that JUCE's application runs blocks in this function until a message arrives.
// Waiting the same way keeps the one-millisecond naps of runDispatchLoopUntil out of the
// measurement.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace prismara
{

// Round trips of one log-in request to a loopback server, 200 one after another: through the
// request queue, through JUCE's own URL stream, and as the curl command-line tool times the
// same transfer. Each reports the median as a counter next to Google Benchmark's mean.

namespace
{
constexpr int roundTrips = 200;

juce::URL LogIn (const ScriptedServer& server)
{
    return server.baseURL()
        .getChildURL ("LogIn.php")
        .withParameter ("username", "Anonymous")
        .withParameter ("password", "417")
        .withParameter ("deviceid", "0123456789abcdef0123456789abcdef");
}

/** Takes the text of a reply, or of why there is none. */
using TextHandler = std::function<void (const juce::String&)>;

double Median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Times each iteration's round trip: from the request until the reply that `send` hands
    to its callback on the message thread has arrived there. */
template <typename Send> void MeasureRoundTrips (benchmark::State& state, Send send)
{
    std::vector<double> seconds;

    for (auto _ : state)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        std::optional<juce::String> reply;
        send ([&reply] (const juce::String& text) { reply = text; });

        while (! reply.has_value())
            juce::dispatchNextMessageOnSystemQueue (false);

        seconds.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
        state.SetIterationTime (seconds.back());

        if (*reply != "succes")
        {
            state.SkipWithError (("unexpected reply: " + *reply).toRawUTF8());
            return;
        }
    }

    state.counters["median_us"] = Median (seconds) * 1.0e6;
}

void RequestQueue (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScriptedServer server;
    DatabaseCommunication queue;
    const auto url = LogIn (server);

    MeasureRoundTrips (state,
                       [&] (TextHandler callback)
                       {
                           queue.request (url, [callback] (const ServerResponse& response)
                                          { callback (response.failure ? response.failure->text() : response.text); });
                       });
}

/** What the request queue did before: a worker opens JUCE's URL stream, reads the reply and
    posts it to the message thread. */
void JuceUrlStream (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ScriptedServer server;
    const auto url = LogIn (server);

    MeasureRoundTrips (state,
                       [&] (TextHandler callback)
                       {
                           juce::Thread::launch (
                               [&url, callback]
                               {
                                   const auto stream = url.createInputStream (
                                       juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inPostData)
                                           .withConnectionTimeoutMs (10000)
                                           .withNumRedirectsToFollow (5));
                                   const auto reply = stream != nullptr ? stream->readEntireStreamAsString()
                                                                        : juce::String ("no stream");
                                   juce::MessageManager::callAsync ([callback, reply] { callback (reply); });
                               });
                       });
}

/** The transfer time that the curl tool reports for the same POST; starting the tool is
    not part of it. */
void CurlTool (benchmark::State& state)
{
    ScriptedServer server;
    const auto url = LogIn (server);
    const juce::StringArray command{ "curl",
                                     "--silent",
                                     "--output",
                                     "/dev/null",
                                     "--write-out",
                                     "%{time_total}",
                                     "--data-raw",
                                     url.getQueryString().substring (1),
                                     url.toString (false) };
    std::vector<double> seconds;

    for (auto _ : state)
    {
        juce::ChildProcess curl;
        const auto output = curl.start (command) ? curl.readAllProcessOutput() : juce::String();

        if (output.isEmpty() || curl.getExitCode() != 0)
        {
            state.SkipWithError ("curl did not run");
            return;
        }

        seconds.push_back (output.getDoubleValue());
        state.SetIterationTime (seconds.back());
    }

    state.counters["median_us"] = Median (seconds) * 1.0e6;
}
} // namespace

BENCHMARK (RequestQueue)->Unit (benchmark::kMicrosecond)->Iterations (roundTrips)->UseManualTime();
BENCHMARK (JuceUrlStream)->Unit (benchmark::kMicrosecond)->Iterations (roundTrips)->UseManualTime();
BENCHMARK (CurlTool)->Unit (benchmark::kMicrosecond)->Iterations (roundTrips)->UseManualTime();

} // namespace prismara
