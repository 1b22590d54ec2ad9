// Reading, converting and writing the input in turns, by the driver alone
// or by the driver and a thread of its own.
//
// In its turn a side reads and converts blocks into a buffer of its own
// until it has made a turn's output, hands the input on to the other side
// with what its output leaves past the last WRITEALIGN boundary, and then
// writes the rest once the other side has written the turn before. So
// reads and conversions keep the input's order and writes the output's:
// the output goes out in order, as from one thread, whatever it is (a file
// opened for appending, a descriptor shared with the parent), and after a
// failed write no later turn writes. Turns are counted from the driver's,
// 0; with the thread the driver takes the even ones and the thread the odd.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "codec.h"

namespace kshift {

// What a run reads, converts and writes: handed to each side.
struct source {
    int in;
    int out;
    std::size_t block; // bytes per read
    codec& cd;
};

// A side's memory: a block of input, and room for what the last turn left
// over (less than WRITEALIGN), a turn's output and the most one block can
// make past it.
struct lane {
    unsigned char* block;
    unsigned char* out;
};

// How the turns went.
struct outcome {
    bool readfailed = false;  // a read failed: what came before it is written
    bool writefailed = false; // a write failed: the output holds what came before it
    bool wrote = false;       // some bytes were written
    unsigned threadturns = 0; // the turns the thread read and converted
    unsigned endturn = 0;     // the turn that met the end of the input, or failed to read it
    unsigned failturn = 0;    // the turn whose write failed
};

class turns {
  public:
    // Turns that make turnsize bytes of output or more; turnsize 1 writes
    // every block that makes output.
    turns(const source& s, std::size_t turnsize);
    ~turns();
    turns(const turns&) = delete;
    turns& operator=(const turns&) = delete;

    // Lets a thread take every other turn from turn 1 on, in lane its;
    // false, and the driver goes on alone, when it cannot start.
    bool share(lane its);

    // Takes the driver's turns, the first of which has made bytes in mine.out
    // already, until the input ends or fails or a write fails; then waits for
    // the thread, if any, to end. Returns how it went.
    outcome drive(lane mine, std::size_t made);

  private:
    void take(unsigned first, lane l, std::size_t made);
    void await(const std::atomic<unsigned>& counter, unsigned t);
    void advance(std::atomic<unsigned>& counter, unsigned t);

    source src;
    std::size_t turnsize;
    std::size_t align = 1; // writes end on a multiple of this, but the last
    std::thread thread;
    unsigned step = 1;              // 2 while the thread takes every other turn
    std::atomic<bool> apart{false}; // the thread runs on a CPU of its own
    // The turn that may read next and the turn that may write next; with
    // reading goes what the last turn left over, from tail, which belongs
    // at tailat. over: the input has ended or failed, or a write failed.
    std::atomic<unsigned> reading{0};
    std::atomic<unsigned> writing{0};
    std::atomic<bool> over{false};
    const unsigned char* tail = nullptr;
    std::size_t taillen = 0;
    std::uint64_t tailat = 0;
    // Only for sleeping: most turns find the other side awake.
    std::mutex lock;
    std::condition_variable changed;
    std::atomic<int> sleepers{0};
    outcome result;
};

} // namespace kshift
