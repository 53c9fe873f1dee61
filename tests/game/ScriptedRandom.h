// A scripted random source for game tests: GameRand() (or EffectsRand() for an effects script) gives
// the listed numbers in order while it is installed, and a draw past the end fails the test (and gives
// 0).
#pragma once

#include "core/base/CRandomSource.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

class CScriptedRandom : public CRandomSource
{
public:
    enum EStream
    {
        GAME,
        EFFECTS
    };

    explicit CScriptedRandom(std::initializer_list<int32_t> numbers = {}, EStream stream = GAME)
        : m_Numbers(numbers), m_eStream(stream)
    {
        m_pPrevious = stream == GAME ? CRandomSource::Install(this) : CRandomSource::InstallEffects(this);
    }
    ~CScriptedRandom() override
    {
        if (m_eStream == GAME)
            CRandomSource::Install(m_pPrevious);
        else
            CRandomSource::InstallEffects(m_pPrevious);
    }

    // Appends numbers to the script.
    void Add(std::initializer_list<int32_t> numbers) { m_Numbers.insert(m_Numbers.end(), numbers); }
    void Add(const std::vector<int32_t>& numbers)
    {
        m_Numbers.insert(m_Numbers.end(), numbers.begin(), numbers.end());
    }
    int32_t Next() override
    {
        if (m_nNext >= m_Numbers.size())
        {
            ADD_FAILURE() << "the scripted random numbers ran out after " << m_Numbers.size();
            return 0;
        }
        return m_Numbers[m_nNext++];
    }
    // Numbers drawn so far, and whether every scripted number was drawn.
    size_t Drawn() const { return m_nNext; }
    bool AllDrawn() const { return m_nNext == m_Numbers.size(); }

private:
    std::vector<int32_t> m_Numbers;
    size_t m_nNext = 0;
    EStream m_eStream;
    CRandomSource* m_pPrevious = nullptr;
};
