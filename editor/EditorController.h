#pragma once

// What the editor needs of the effect it shows, whatever the plug-in format: each parameter's
// normalised value as the core holds it, that value as a user reads it (text with unit) and in
// engineering units (the graphs draw ms, Hz, dB and factors), and the user's edits, bracketed as
// a gesture. Each format's face implements it over its own host; the editor includes nothing
// of any format.
//
// Changes the editor did not make (the host's automation, a program, another view of the same
// instance) reach it the other way: the face calls ReverbEditor::setParameter, from any thread.
//
// Parameters are named by their index (core/ParameterIndex.h). Every call comes on the editor's
// thread. [main-thread]

#include <cstddef>

namespace tessivane {

class EditorController {
public:
    virtual ~EditorController() = default;

    // The normalised value (0..1 as the core holds it) of parameter `index`.
    virtual float value(int index) const = 0;
    // `normalised` as a user reads it, with its unit ("-3.8 dB", "30 %"): at most `size` bytes,
    // the zero included.
    virtual void valueText(int index, float normalised, char* text, std::size_t size) const = 0;
    // `normalised` in engineering units (ms, Hz, dB, factor), as the graphs draw it.
    virtual float valueInUnits(int index, float normalised) const = 0;

    // A gesture on the control of `index`: begin, the values it sets, end. A change outside a
    // gesture (the wheel, a click that recalls the default) is a setValue alone.
    virtual void beginEdit(int index) = 0;
    // The user set `index` to `normalised`. The face stores it, the editor then shows it (its
    // setParameter), and only then the host hears of it.
    virtual void setValue(int index, float normalised) = 0;
    virtual void endEdit(int index) = 0;

protected:
    EditorController() = default;
    EditorController(const EditorController&) = default;
    EditorController& operator=(const EditorController&) = default;
};

} // namespace tessivane
