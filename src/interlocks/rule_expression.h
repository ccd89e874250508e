#pragma once
// The expression of an interlock rule: reverse Polish notation over 16-bit
// signed values, tokens separated by single blanks ("eqp(3) eqp(4) &").
// Operands read the live plant (input bits, run states, rule timers, routes);
// operators combine them in the order written, without precedence.
//
// The text is turned once into a list of steps; evaluating the steps gives
// what reading the text token by token gives, including where it stops: an
// invalid token interrupts the expression at that token, and an operand is
// read (and may fail) only when an operator consumes it.
#include <QString>
#include <QtGlobal>
#include <vector>

namespace granary {

struct Tables;

// Shown when an expression holds a token that is neither an operand nor an
// operator with enough operands; the rule is not interpreted further.
extern const char* const InvalidTokenMessage;

struct RuleOutcome
{
    enum class Kind : quint8 {
        Value,     // `value` is the result the expression computed
        NoResult,  // no operator applied (and more than one token): nothing computed
        Invalid,   // an invalid token interrupted the interpretation
        Failed,    // an operand or operator could not be computed; `failure` says why
    };
    Kind kind = Kind::NoResult;
    qint16 value = 0;
    const char* failure = nullptr;
};

// What an evaluation reads besides its own text.
struct RuleScope
{
    const Tables& tables;
    int evalEquip = 0;  // chooses the input image of "cob"/"cib" by its Subnet
    int ruleEquip = 0;  // the item "eqr" pairs with
    bool onPass = false;  // switch-on rules: an item in repair counts 0 inside an OR
};

class RuleExpression
{
public:
    RuleExpression() = default;
    explicit RuleExpression(const QString& text);

    // True when the text holds an invalid token (the steps before it still run).
    bool HasInvalidToken() const { return invalid_; }

    RuleOutcome Evaluate(const RuleScope& scope) const;

private:
    enum class OperandKind : quint8 { Zero, Constant, InputBit, Timer, Equip, EquipRoute, InRoute, RouteStatus, Unreadable };
    struct Operand
    {
        OperandKind kind = OperandKind::Zero;
        qint16 a = 0, b = 0, c = 0;
        const char* failure = nullptr;  // Unreadable: why
    };
    struct Step
    {
        quint8 op = 0;  // 0 pushes `operand`, else an operator code
        quint16 operand = 0;
    };
    struct Slot;

    static Operand ParseOperand(const QString& token);
    RuleOutcome Run(const RuleScope& scope, Slot* stack) const;
    bool Read(const Slot& slot, const RuleScope& scope, qint16 repairValue, qint16& value, const char*& failure) const;

    std::vector<Step> steps_;
    std::vector<Operand> operands_;
    int depth_ = 0;  // the deepest the stack gets
    bool invalid_ = false;
    bool single_ = false;  // one token that is not an operator: its value is the result
};

// Interprets `expression` for item `equipment` (both the evaluated and the
// rule's own item). For one-off use; the rule passes keep their expressions.
RuleOutcome EvaluateRule(const Tables& tables, const QString& expression, int equipment, bool onPass = false);

}  // namespace granary
