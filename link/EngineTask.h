#pragma once
// A coroutine that gives one value, for the RTU master's transaction: it waits
// on the line by co_await and is resumed from wherever the line's wait ends (at
// once on a line that has its bytes ready, from the event loop on a real one).
//
// It starts lazily: nothing runs until it is awaited or Resume() is called.
// An awaiting coroutine is resumed straight from this one's end (symmetric
// transfer), so a chain of nested tasks costs no stack and no event. Destroying
// a task destroys its frame, and with it every task it is awaiting: a
// transaction suspended on the line is cancelled so, and nothing of it runs
// after. Exceptions are not used: one escaping a task ends the program.

#include <coroutine>
#include <exception>
#include <optional>
#include <utility>

template <typename T>
class EngineTask
{
public:
    struct promise_type
    {
        std::optional<T> value;
        std::coroutine_handle<> awaiting; // resumed when this task ends (none: the owner looks itself)

        EngineTask get_return_object() { return EngineTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct ToAwaiting
            {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle ended) noexcept
                {
                    const std::coroutine_handle<> next = ended.promise().awaiting;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return ToAwaiting{};
        }
        void return_value(T v) { value.emplace(std::move(v)); }
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    EngineTask() = default;
    EngineTask(EngineTask&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    EngineTask& operator=(EngineTask&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    EngineTask(const EngineTask&) = delete;
    EngineTask& operator=(const EngineTask&) = delete;
    ~EngineTask() { Destroy(); }

    // Awaited by another task: this one runs now, and the awaiting one goes on with its value when it ends.
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept
    {
        handle.promise().awaiting = awaiting;
        return handle;
    }
    T await_resume() { return std::move(*handle.promise().value); }

    // For the owner of the outermost task: runs it up to its first wait that
    // does not end at once (or to its end).
    void Resume() { handle.resume(); }
    bool Valid() const { return static_cast<bool>(handle); }
    bool Done() const { return handle && handle.done(); }
    // The value of an ended task.
    T Take() { return std::move(*handle.promise().value); }

private:
    explicit EngineTask(Handle h) : handle(h) {}
    void Destroy()
    {
        if (handle)
            std::exchange(handle, {}).destroy();
    }

    Handle handle;
};
