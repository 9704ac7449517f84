#pragma once
// The line a device names, chosen when it opens: a network URL (tcp://,
// rfc2217://, modbus-tcp://) opens the network line of its kind, anything else
// the serial port at that path. Everything else it forwards.

#include "Line.h"

#include <memory>

class DeviceLine final : public ILine
{
public:
    explicit DeviceLine(QObject* parent = nullptr);
    ~DeviceLine() override;

    SerialError Open(const QString& device) override;
    bool Configure(const LineSettings& settings) override;
    void Discard() override;
    void Write(const QByteArray& bytes) override;
    void Close() override;
    AdapterFacts Adapter() const override;

private:
    std::unique_ptr<ILine> inner;
};

// The line for device, not yet open.
std::unique_ptr<ILine> NewLineFor(const QString& device);
