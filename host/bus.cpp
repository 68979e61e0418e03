// Bus transactions: every byte goes through the emulator's exported NOVIXEMU_transfer variable,
// which is read afresh at each call because the library may replace the function at any time.
#include "host/bus.h"

#include <novixemu.h>

BusContext* bus_ctx = nullptr;

namespace {

// Bit 7 of the first address byte: 1 for a write, 0 for a read.
constexpr uint32_t ADDRESS_WRITE_BIT = 0x80;
// Address bits 21..16; bit 6 stays 0 because chip addresses lie below 0x400000.
constexpr uint32_t ADDRESS_HIGH_MASK = 0x3F;

void select_chip(uint32_t level) {
    NOVIXEMU_cs(level);
}

// One full-duplex byte: the chip returns a byte in the low 8 bits while it takes ours; the
// higher bits of the result carry nothing.
uint8_t exchange(uint8_t byte) {
    return uint8_t(NOVIXEMU_transfer(byte) & 0xFF);
}

void send_address(uint32_t address, uint32_t direction_bit) {
    exchange(uint8_t(((address >> 16) & ADDRESS_HIGH_MASK) | direction_bit));
    exchange(uint8_t(address >> 8));
    exchange(uint8_t(address));
}

}  // namespace

void bus_begin_read(BusContext* ctx, uint32_t address) {
    select_chip(1);
    send_address(address, 0);
    // The chip needs one byte time to fetch the first data byte; what it returns is meaningless.
    exchange(0);
    ctx->transfer_state = TransferState::Reading;
}

void bus_begin_write(BusContext* ctx, uint32_t address) {
    select_chip(1);
    send_address(address, ADDRESS_WRITE_BIT);
    ctx->transfer_state = TransferState::Writing;
}

void bus_end(BusContext* ctx) {
    select_chip(0);
    ctx->transfer_state = TransferState::Idle;
}

uint32_t bus_transfer32(BusContext* ctx, uint32_t value) {
    if (ctx->transfer_state == TransferState::Writing) {
        for (int shift = 0; shift < 32; shift += 8) {
            exchange(uint8_t(value >> shift));
        }
        return 0;
    }
    uint32_t received = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        received |= uint32_t(exchange(0)) << shift;
    }
    return received;
}

uint8_t bus_read8(BusContext* ctx, uint32_t address) {
    bus_begin_read(ctx, address);
    uint8_t value = exchange(0);
    bus_end(ctx);
    return value;
}

uint16_t bus_read16(BusContext* ctx, uint32_t address) {
    bus_begin_read(ctx, address);
    uint16_t low = exchange(0);
    uint16_t high = exchange(0);
    bus_end(ctx);
    return uint16_t(low | high << 8);
}

uint32_t bus_read32(BusContext* ctx, uint32_t address) {
    bus_begin_read(ctx, address);
    uint32_t value = bus_transfer32(ctx, 0);
    bus_end(ctx);
    return value;
}

void bus_write8(BusContext* ctx, uint32_t address, uint8_t value) {
    bus_begin_write(ctx, address);
    exchange(value);
    bus_end(ctx);
}

void bus_write16(BusContext* ctx, uint32_t address, uint16_t value) {
    bus_begin_write(ctx, address);
    exchange(uint8_t(value & 0xFF));
    exchange(uint8_t(value >> 8));
    bus_end(ctx);
}

void bus_write32(BusContext* ctx, uint32_t address, uint32_t value) {
    bus_begin_write(ctx, address);
    bus_transfer32(ctx, value);
    bus_end(ctx);
}

void bus_write_bytes(BusContext* ctx, uint32_t address, const uint8_t* bytes, uint32_t count) {
    bus_begin_write(ctx, address);
    for (uint32_t i = 0; i < count; ++i) {
        exchange(bytes[i]);
    }
    bus_end(ctx);
}
