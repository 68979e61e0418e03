// The inspector: one frame capture opened, and every view of it, for the command-line tool, the
// window and the page alike.
//
//   Inspector in;
//   if (!Inspector::open("fault-000240.vcap", in, error)) ...  // one line in `error`
//   for (const WordView& w : in.list().words) ...              // words, fields, state, origin
//   Picture p = in.panel_after(40);                            // the panel after word 40
//   PixelHistory h = in.pixel_history(120, 64);                // every word that reached it
//   for (const BitmapUse& b : in.bitmaps()) in.cell_sheet(b);  // handles, layouts, font cells
//   in.tags(); in.tag_at(x, y); in.commands(); in.memory_reads(); in.fault_fifo();
//   CaptureDiff d = in.diff(other);                            // words and pixels that differ
//
// Contract
// - open() reads and checks the file (capture_format.h), then replays the list once for its
//   list view; everything after works on that, with no file access. A view costs at most one
//   more replay of the list (a demo frame: well under a millisecond; see bench/inspect).
// - An Inspector is movable, not copyable, and used from one thread at a time.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inspect/bitmap_views.h"
#include "inspect/capture_diff.h"
#include "inspect/capture_reader.h"
#include "inspect/command_view.h"
#include "inspect/list_view.h"
#include "inspect/panel_views.h"
#include "inspect/picture.h"
#include "inspect/pixel_history.h"
#include "inspect/replay.h"

namespace novixemu::inspect {

class Inspector {
  public:
    Inspector();
    ~Inspector();
    Inspector(Inspector&&) noexcept;
    Inspector& operator=(Inspector&&) noexcept;

    static bool open(const std::string& path, Inspector& inspector, std::string& error);
    static Inspector of(CaptureFile capture);

    const CaptureFile& capture() const;
    const ListView& list() const;

    Picture panel() const;
    Picture panel_after(uint32_t word, bool outlined = true) const;
    PixelBox outline_of(uint32_t word) const;
    // False for a pixel off the panel.
    bool pixel_history(int x, int y, PixelHistory& history) const;
    const std::vector<BitmapUse>& bitmaps() const;
    Picture cell_sheet(const BitmapUse& use) const;
    Picture cell_picture(const BitmapUse& use, uint32_t cell) const;
    Picture tags() const;
    uint8_t tag_at(int x, int y) const;  // 0 off the panel
    std::vector<CommandView> commands() const;
    std::vector<MemoryRead> memory_reads() const;
    Picture memory_map() const;
    // The FIFO around the fault; empty for a capture made without one.
    std::vector<FifoEntry> fault_fifo() const;
    CaptureDiff diff(const Inspector& other) const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace novixemu::inspect
