// SPDX-License-Identifier: MIT
// The X screen read with MIT-SHM: the server writes the wanted part of the root window straight
// into a shared segment that we keep, so a copy costs one request and no transfer through the
// socket. Without the extension (a display on another machine) a plain GetImage does it.
//
// The connection is our own, apart from Qt's: reads may come from worker threads, and xcb
// connections may be used from any thread.
#include "platform/qt/capture.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace vx::qt {
namespace {

struct Display {
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Root = 0;
    bool Shm = false;
    bool Usable = false; // 32 bits a pixel, 24 bits of colour: the only layout we read
};

Display& X() {
    static Display display = [] {
        Display d;
        int screenNumber = 0;
        d.Connection = xcb_connect(nullptr, &screenNumber);
        if (d.Connection == nullptr || xcb_connection_has_error(d.Connection) != 0) {
            return Display{};
        }
        const xcb_setup_t* setup = xcb_get_setup(d.Connection);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) {
            xcb_screen_next(&it);
        }
        if (it.rem == 0) {
            return Display{};
        }
        d.Root = it.data->root;
        const uint8_t depth = it.data->root_depth;
        xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup);
        for (; f.rem > 0; xcb_format_next(&f)) {
            if (f.data->depth == depth) {
                d.Usable = f.data->bits_per_pixel == 32 && (depth == 24 || depth == 32);
            }
        }
        xcb_shm_query_version_reply_t* version =
            xcb_shm_query_version_reply(d.Connection, xcb_shm_query_version(d.Connection), nullptr);
        d.Shm = version != nullptr;
        std::free(version);
        return d;
    }();
    return display;
}

// A shared segment the server writes into. Marked for removal as soon as the server has
// attached it, so it goes with the process whatever happens.
struct Segment {
    xcb_shm_seg_t Id = 0;
    void* Memory = nullptr;
    size_t Size = 0;

    bool Ensure(size_t size) {
        if (Memory != nullptr && Size >= size) {
            return true;
        }
        Release();
        Display& x = X();
        const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (shmid < 0) {
            return false;
        }
        void* memory = shmat(shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(shmid, IPC_RMID, nullptr);
            return false;
        }
        const xcb_shm_seg_t id = xcb_generate_id(x.Connection);
        xcb_generic_error_t* error = xcb_request_check(
            x.Connection, xcb_shm_attach_checked(x.Connection, id, uint32_t(shmid), 0));
        shmctl(shmid, IPC_RMID, nullptr);
        if (error != nullptr) {
            std::free(error);
            shmdt(memory);
            return false;
        }
        Id = id;
        Memory = memory;
        Size = size;
        return true;
    }

    void Release() {
        if (Memory != nullptr) {
            xcb_shm_detach(X().Connection, Id);
            xcb_flush(X().Connection);
            shmdt(Memory);
        }
        Memory = nullptr;
        Size = 0;
    }

    ~Segment() { Release(); }
};

std::optional<TRect> RootRect() {
    Display& x = X();
    if (x.Connection == nullptr) {
        return std::nullopt;
    }
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(x.Connection, xcb_get_geometry(x.Connection, x.Root), nullptr);
    if (g == nullptr) {
        return std::nullopt;
    }
    const TRect r = Bounds(0, 0, g->width, g->height);
    std::free(g);
    return r;
}

} // namespace

struct ScreenReader::State {
    Segment Segments[2];
    std::vector<uint32_t> Plain[2]; // without shared memory
    bool Shared = false;
};

ScreenReader::ScreenReader() : FState(std::make_unique<State>()) {
    // Qt's own switch for shared memory on X, which some remote setups need.
    FState->Shared = X().Shm && std::getenv("QT_X11_NO_MITSHM") == nullptr;
}

ScreenReader::~ScreenReader() = default;

bool ScreenReader::Shared() const {
    return FState->Shared;
}

Shot ScreenReader::Read(TRect wanted, int slot) {
    Display& x = X();
    if (x.Connection == nullptr || !x.Usable) {
        return {};
    }
    // The screen may have shrunk under the range since the last copy: asked every time, so a
    // request never reaches beyond the root window (which the server refuses).
    const std::optional<TRect> root = RootRect();
    if (!root) {
        return {};
    }
    const TRect area{std::max(wanted.Left, root->Left), std::max(wanted.Top, root->Top),
                     std::min(wanted.Right, root->Right), std::min(wanted.Bottom, root->Bottom)};
    if (area.Right <= area.Left || area.Bottom <= area.Top) {
        return {};
    }
    const auto width = uint16_t(area.Width());
    const auto height = uint16_t(area.Height());
    const size_t bytes = size_t(width) * height * 4;
    State& s = *FState;
    if (s.Shared) {
        Segment& seg = s.Segments[slot & 1];
        if (seg.Ensure(bytes)) {
            xcb_generic_error_t* error = nullptr;
            xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
                x.Connection,
                xcb_shm_get_image(x.Connection, x.Root, int16_t(area.Left), int16_t(area.Top),
                                  width, height, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg.Id, 0),
                &error);
            std::free(error);
            if (reply == nullptr) {
                return {};
            }
            std::free(reply);
            return {{static_cast<const uint32_t*>(seg.Memory), width, height, width}, area};
        }
        s.Shared = false; // no segment to be had: read through the socket from now on
    }
    xcb_generic_error_t* error = nullptr;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        x.Connection,
        xcb_get_image(x.Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, x.Root, int16_t(area.Left),
                      int16_t(area.Top), width, height, ~0u),
        &error);
    std::free(error);
    if (reply == nullptr) {
        return {};
    }
    std::vector<uint32_t>& buffer = s.Plain[slot & 1];
    buffer.resize(size_t(width) * height);
    const size_t got = std::min<size_t>(size_t(xcb_get_image_data_length(reply)), bytes);
    std::memcpy(buffer.data(), xcb_get_image_data(reply), got);
    std::free(reply);
    return {{buffer.data(), width, height, width}, area};
}

std::optional<TRect> ScreenBounds() {
    return RootRect();
}

} // namespace vx::qt
