#include "MeshGenerators.h"
#include "MeshOracle.h"
#include "Mesh/NodeMesh.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace prismara;

// One full recompute, getTriangles (getLines()), as every paint of the editor makes it. The
// meshes change on every iteration so that the branch predictor cannot learn one of them.

namespace
{
const std::vector<NodeCentres>& RandomMeshes()
{
    static const std::vector<NodeCentres> meshes = []
    {
        juce::Random random (20261215);
        std::vector<NodeCentres> made;

        for (int i = 0; i < 4096; ++i)
            made.push_back (UniformMesh (random));

        return made;
    }();

    return meshes;
}

void PlainAlgorithm (benchmark::State& state)
{
    const auto& meshes = RandomMeshes();
    size_t next = 0;

    for (auto _ : state)
    {
        const auto& centres = meshes[next++ % meshes.size()];
        auto triangles = OracleGetTriangles (OracleGetLines (centres), centres);
        benchmark::DoNotOptimize (triangles.data());
    }
}

void ProductionMesh (benchmark::State& state)
{
    const auto& meshes = RandomMeshes();
    NodeMesh mesh;
    size_t next = 0;

    for (auto _ : state)
    {
        const auto& centres = meshes[next++ % meshes.size()];
        auto triangles = mesh.getTriangles (mesh.getLines (centres), centres);
        benchmark::DoNotOptimize (triangles.data());
    }
}
} // namespace

BENCHMARK (PlainAlgorithm)->Unit (benchmark::kMicrosecond)->Repetitions (10)->ReportAggregatesOnly (true);
BENCHMARK (ProductionMesh)->Unit (benchmark::kMicrosecond)->Repetitions (10)->ReportAggregatesOnly (true);

BENCHMARK_MAIN();
