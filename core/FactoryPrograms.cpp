#include "core/FactoryPrograms.h"

namespace tessivane {

// Columns: Output, Mix, Quality, Density, Predelay, Decay Time, Decay Low, Decay High,
// Low XOver, High XOver, Low Band, High Band, Low Freq, Low Gain, High Freq, High Gain.
const std::array<FactoryProgram, kNumPrograms> kFactoryPrograms{{
    {"Atomic Club",    {1.0f,  0.3f,  0.25f, 1.0f,  0.2f,  0.2f,  0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.4f,  0.6f,  0.7f,  0.45f}},
    {"Hall",           {1.0f,  0.3f,  0.25f, 0.85f, 0.35f, 0.3f,  0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.55f, 0.56f, 0.6f,  0.2f}},
    {"Long Vocal",     {0.85f, 0.3f,  0.25f, 0.5f,  0.45f, 0.6f,  0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.4f,  0.5f,  0.75f, 0.0f}},
    {"Ambience",       {0.9f,  0.05f, 0.25f, 0.75f, 0.5f,  0.7f,  0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.5f,  0.5f,  0.65f, 0.8f}},
    {"Small Room",     {1.0f,  0.3f,  0.25f, 1.0f,  0.15f, 0.11f, 0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.4f,  0.6f,  0.7f,  0.45f}},
    {"Church",         {0.92f, 0.3f,  0.25f, 1.0f,  0.44f, 0.58f, 0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.8f,  0.55f, 0.32f, 0.0f}},
    {"Medium Concert", {0.92f, 0.3f,  0.25f, 0.8f,  0.51f, 0.4f,  0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.75f, 0.61f, 0.4f,  0.25f}},
    {"Drum Plate",     {1.0f,  0.3f,  0.25f, 1.0f,  0.2f,  0.25f, 0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.55f, 0.5f,  0.4f,  0.5f}},
    {"Stadium",        {0.91f, 0.3f,  0.25f, 0.75f, 0.72f, 0.5f,  0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.35f, 0.35f, 0.4f,  0.18f}},
    {"Large Concert",  {0.95f, 0.3f,  0.25f, 0.8f,  0.55f, 0.55f, 0.3f,  0.3f,  0.5f,  0.6f,  0.0f, 0.0f, 0.75f, 0.65f, 0.65f, 0.3f}},
    {"NY Plate",       {0.9f,  0.3f,  0.25f, 0.6f,  0.4f,  0.5f,  0.3f,  0.1f,  0.5f,  0.5f,  0.0f, 0.0f, 0.3f,  0.47f, 0.8f,  0.57f}},
    {"Cathedral",      {0.9f,  0.3f,  0.25f, 0.82f, 0.7f,  0.78f, 0.3f,  0.3f,  0.6f,  0.6f,  0.0f, 0.0f, 0.4f,  0.55f, 0.0f,  0.2f}},
    {"Medium Room",    {1.0f,  0.3f,  0.25f, 1.0f,  0.35f, 0.3f,  0.4f,  0.2f,  0.4f,  0.45f, 0.0f, 0.0f, 0.4f,  0.55f, 0.65f, 0.5f}},
    {"Studio A",       {1.0f,  0.3f,  0.25f, 0.8f,  0.33f, 0.4f,  0.26f, 0.27f, 0.55f, 0.6f,  0.0f, 0.0f, 0.2f,  0.62f, 0.8f,  0.4f}},
    {"Dark Chamber",   {0.95f, 0.3f,  0.25f, 0.8f,  0.39f, 0.35f, 0.5f,  0.11f, 0.6f,  0.55f, 0.0f, 0.0f, 0.4f,  0.75f, 0.75f, 0.0f}},
    {"Vocal Plate",    {0.95f, 0.3f,  0.25f, 0.85f, 0.33f, 0.55f, 0.22f, 0.1f,  0.6f,  0.65f, 0.0f, 0.0f, 0.5f,  0.6f,  0.77f, 0.0f}},
}};

} // namespace tessivane
