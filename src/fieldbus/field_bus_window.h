#pragma once
// Base of the field-bus links' windows: each is loaded once at start-up, reads
// its own settings and starts its link when configured; a link that is off
// stays unloaded.
namespace granary {

class FieldBusWindow
{
public:
    virtual ~FieldBusWindow() = default;
    virtual void Load() { loaded_ = true; }
    bool Loaded() const { return loaded_; }

protected:
    void SetLoaded(bool loaded) { loaded_ = loaded; }

private:
    bool loaded_ = false;
};

}  // namespace granary
