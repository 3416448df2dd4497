#pragma once
// Real object models of a small definition held in memory for the tests of
// the calibration object views: a 4 x 3 map of 8-bit cells at 0x300 with the
// axes 0, 10, 20, 30 (X, fed by "RPM" at 0x20, units "rpm") and 0, 100, 200
// (Y, fed by "Load" at 0x21), and a table over the X axis at 0x400, with the
// ECU (no connection) as the calibration holder and an undo history of their
// own.
#include "app/calmodel/MetaObjectModel.h"
#include "app/calmodel/testsupport/TestSession.h"
#include "core/models/model/CommandHistory.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/Map.h"
#include "ecu/objects/Parameter.h"
#include "ecu/objects/Table.h"
#include "ecu/objects/testsupport/MemoryCalibration.h"
#include "ecu/transactions/Ecu.h"

#include <memory>
#include <vector>

namespace korr::editors_test {

using vellora::Var;

struct MapFixture
{
    CommandHistory history;
    vellora::Vdf vdf;
    vellora::test::MemoryCalibration cal{0, 0x10000, &vdf};
    vellora::Ecu ecu{nullptr};
    calmodel_test::TestSession session;
    vellora::Parameter* xChannel = nullptr;
    vellora::Parameter* yChannel = nullptr;
    vellora::Map* map = nullptr;
    vellora::Table* table = nullptr;
    std::unique_ptr<MetaObjectModel> mapModel;
    std::unique_ptr<MetaObjectModel> tableModel;

    MapFixture()
    {
        vdf.attachCalibration(&cal);
        ecu.setDefinition(&vdf);
        ecu.setCalibration(&cal);
        session.holder = &ecu;
        ecu.setCommandHistory(&history);
        xChannel = channel("RPM", 0x20);
        yChannel = channel("Load", 0x21);
        map = vdf.createMap();
        map->setDataType(11);
        map->setAddress(0x300, 1);
        axis(map->axisObject(0), {0, 10, 20, 30}, xChannel);
        axis(map->axisObject(1), {0, 100, 200}, yChannel);
        mapModel = std::make_unique<MetaObjectModel>(map, &session);
        table = vdf.createTable();
        table->setDataType(11);
        table->setAddress(0x400, 1);
        axis(table->xAxis(), {0, 10, 20, 30}, xChannel);
        tableModel = std::make_unique<MetaObjectModel>(table, &session);
    }
    // A map of 8-bit cells at the address with axes 0, 1, 2, ..., fed by
    // "RPM" and "Load" when `channels` is set.
    std::unique_ptr<MetaObjectModel> mapOf(int columns, int rows, std::uint32_t address,
                                           bool channels = false)
    {
        vellora::Map* m = vdf.createMap();
        m->setDataType(11);
        m->setAddress(address, 1);
        for (int n = 0; n < 2; ++n) {
            std::vector<Var> breakpoints;
            for (int i = 0; i < (n ? rows : columns); ++i)
                breakpoints.push_back(Var::ofDouble(i));
            m->axisObject(n).setCount(int(breakpoints.size()));
            m->axisObject(n).setExplicitValues(breakpoints);
            if (channels)
                m->axisObject(n).setChannelIndex((n ? yChannel : xChannel)->vdfIndex());
        }
        return std::make_unique<MetaObjectModel>(m, &session);
    }
    vellora::Parameter* channel(const char* name, std::uint32_t address)
    {
        vellora::Parameter* p = vdf.createParameter();
        p->setName(name);
        p->setDataType(11);
        p->setScale(Var::ofDouble(1.0));
        p->setAddress(address, 1);
        return p;
    }
    static void axis(vellora::Axis& axis, std::vector<double> values, vellora::Parameter* input)
    {
        std::vector<Var> breakpoints;
        for (double v : values)
            breakpoints.push_back(Var::ofDouble(v));
        axis.setCount(int(values.size()));
        axis.setExplicitValues(breakpoints);
        axis.setChannelIndex(input->vdfIndex());
    }
};

} // namespace korr::editors_test
