/*
 * Turns the text of an interlock rule, written in reverse Polish notation, into a list of steps
 * and runs them on a stack of 16-bit values. The constructor splits the text, has operands parsed
 * into a table, notes operators as step codes and tracks how deep the stack will get. Evaluate
 * provides a stack of that depth, and Run walks the steps, fetching plant values through Read at
 * the moment an operator takes them. Evaluating does not change the compiled object, so it can be
 * kept and run again with another scope. EvaluateRule does both halves for a single use.
 */
#include "interlocks/rule_expression.h"

#include "model/tables.h"
#include "util/vb.h"

#include <algorithm>
#include <cmath>

namespace granary {

const char* const InvalidTokenMessage = "Недопустимый символ в польской записи!Интерпретация прервана!";

namespace {

// Push doubles as the answer of OperatorCode for an unknown token, so it must stay 0 and no
// operator may take that code.
enum Op : quint8 {
    Push = 0,
    Assign,
    OrOr,
    AndAnd,
    Or,
    And,
    Xor,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Complement,
    Not,
};

// 0 for a short token that is no operator (it is ignored).
quint8 OperatorCode(const QString& token)
{
    static const struct
    {
        const char* text;
        Op op;
    } table[] = {
        { "=", Assign }, { "||", OrOr }, { "&&", AndAnd }, { "|", Or }, { "&", And }, { "^", Xor },
        { "==", Equal }, { "!=", NotEqual }, { "<", Less }, { "<=", LessEqual }, { ">", Greater },
        { ">=", GreaterEqual }, { "+", Add }, { "-", Subtract }, { "*", Multiply }, { "/", Divide },
        { "%", Modulo }, { "~", Complement }, { "!", Not },
    };
    for (const auto& entry : table)
        if (token == QLatin1String(entry.text))
            return entry.op;
    return Push;
}

bool IsUnary(quint8 op)
{
    return op == Complement || op == Not;
}

// Route status values a route search counts: 4 running, 5 in failure, 3 preparing.
bool RunningOrFailed(qint16 status)
{
    return status == 4 || status == 5;
}

// The run state of one item as a rule sees it.
qint16 EquipValue(const EquipRecord& eq, const EquipStateRecord& st, qint16 repairValue)
{
    // A bunker's repair mark belongs to its level sensor, not to the item.
    if (eq.PictureType != 17 && st.InRepair != 0)
        return repairValue;
    // Tested before the mode, so an item shown with a tripped sensor counts 1 even when its mode
    // or run state would give 0.
    if (st.ShownState == 9)  // shown with a tripped sensor
        return 1;
    // Modes 1 and 5 reduce the run state to a flag: 1 and 3 give 1, while 2, for example, gives 0.
    // Other modes above 0 pass the run state on unreduced.
    if (eq.Mode == 1 || eq.Mode == 5)
        return (st.RunState == 1 || st.RunState == 3) ? 1 : 0;
    if (eq.Mode <= 0)
        return 0;
    return st.RunState;
}

bool Fits16(qint64 v)
{
    return v >= -32768 && v <= 32767;
}

}  // namespace

// Left uninitialised: the stack is set up anew on every evaluation.
struct RuleExpression::Slot
{
    int operand;  // -1: a value an operator left
    qint16 value;
};

// Splits a token into its three-letter name and the bracketed arguments: "cob(1,2,3)" becomes an
// InputBit with a = 1, b = 2 and c = 3. Trouble found here is stored in the operand and not
// reported at once, because an operand that no operator takes must not fail the rule.
RuleExpression::Operand RuleExpression::ParseOperand(const QString& token)
{
    Operand operand;
    const QString name = token.left(3).toLower();
    const QString rest = token.mid(3);
    if (rest.size() < 2 || !rest.startsWith(QLatin1Char('(')) || !rest.endsWith(QLatin1Char(')')))
        return operand;  // malformed: no value, no failure
    // These four names are accepted as operands but have no source to read, so they keep kind Zero
    // and count as 0 whatever their argument.
    if (name == QLatin1String("mrb") || name == QLatin1String("coa") || name == QLatin1String("cia")
        || name == QLatin1String("mra"))
        return operand;
    if (name == QLatin1String("cmd")) {
        operand.kind = OperandKind::Unreadable;
        operand.failure = "the cmd operand cannot be read";
        return operand;
    }
    const QStringList args = rest.mid(1, rest.size() - 2).split(QLatin1Char(','));
    const bool input = name == QLatin1String("cob") || name == QLatin1String("cib");
    if (input && args.size() < 3)
        return operand;
    qint16 values[3] = {};
    for (int k = 0; k < (input ? 3 : 1); ++k) {
        const std::optional<double> number = ParseNumber(args.at(k));
        const std::optional<qint16> value = number ? CInt(*number) : std::nullopt;
        if (!value) {
            operand.kind = OperandKind::Unreadable;
            operand.failure = number ? "an argument outside -32768 to 32767" : "an argument that is not a number";
            return operand;
        }
        values[k] = *value;
    }
    operand.a = values[0];
    operand.b = values[1];
    operand.c = values[2];
    if (input) {
        // The index is checked once at parsing, which lets Read address the input images without
        // testing it again.
        if (!(ImageTable<quint8, 64, 64, 64>::Contains(operand.a, operand.b, operand.c))) {
            operand.kind = OperandKind::Unreadable;
            operand.failure = "an input image index outside 0 to 63";
        } else {
            operand.kind = OperandKind::InputBit;
        }
    } else if (name == QLatin1String("csb") || name == QLatin1String("csa")) {
        operand.kind = OperandKind::Constant;
    } else if (name == QLatin1String("tmr")) {
        operand.kind = OperandKind::Timer;
    } else if (name == QLatin1String("eqp")) {
        operand.kind = OperandKind::Equip;
    } else if (name == QLatin1String("eqr")) {
        operand.kind = OperandKind::EquipRoute;
    } else if (name == QLatin1String("inr")) {
        operand.kind = OperandKind::InRoute;
    } else {
        operand.kind = OperandKind::RouteStatus;
    }
    return operand;
}

// Compiles the text in one pass while simulating the stack height. For "eqp(3) eqp(4) &" the
// height goes 1, 2 and back to 1, so depth_ becomes 2. A bad token sets invalid_ and ends the
// loop, but the steps gathered so far stay and are still run.
RuleExpression::RuleExpression(const QString& text)
{
    // An empty text holds no token at all.
    if (text.isEmpty())
        return;
    // The order matters: the length test below applies to the first four names by their index.
    static const QString names[] = { QStringLiteral("cob"), QStringLiteral("cib"), QStringLiteral("mrb"),
        QStringLiteral("csb"), QStringLiteral("coa"), QStringLiteral("cia"), QStringLiteral("mra"),
        QStringLiteral("csa"), QStringLiteral("tmr"), QStringLiteral("cmd"), QStringLiteral("eqp"),
        QStringLiteral("eqr"), QStringLiteral("inr"), QStringLiteral("rou") };
    const QStringList tokens = text.split(QLatin1Char(' '));
    int depth = 0;
    for (QString token : tokens) {
        // A bare number is rewritten as a constant, so "12" becomes "csa(12)" and takes the
        // operand path whatever its length.
        if (IsNumeric(token))
            token = QStringLiteral("csa(") + token + QLatin1Char(')');
        if (token.size() >= 3) {
            const QString name = token.left(3).toLower();
            const int known = int(std::find(std::begin(names), std::end(names), name) - std::begin(names));
            // The bit and constant operands need at least "xxx(n)".
            if (known == int(std::size(names)) || (known < 4 && token.size() <= 5)) {
                invalid_ = true;
                break;
            }
            operands_.push_back(ParseOperand(token));
            steps_.push_back({ Push, quint16(operands_.size() - 1) });
            depth_ = std::max(depth_, ++depth);
            continue;
        }
        const quint8 op = OperatorCode(token);
        if (op == Push) {
            if (tokens.size() == 1) {
                // A lone short token is read as an operand: malformed, value 0.
                operands_.push_back(Operand {});
                steps_.push_back({ Push, 0 });
                depth_ = 1;
            }
            continue;
        }
        const int need = IsUnary(op) ? 1 : 2;
        // This test keeps Run from popping an empty stack, as Run itself does not check.
        if (depth < need) {
            invalid_ = true;
            break;
        }
        steps_.push_back({ op, 0 });
        // An assignment takes two values and leaves none (-2), another binary operator leaves one
        // (-1), a unary one keeps the height (0).
        depth += (op == Assign ? 0 : 1) - need;
    }
    // A text of one operand has no operator to read it, so Run must fetch the value itself at the
    // end.
    single_ = !invalid_ && tokens.size() == 1 && steps_.size() == 1 && steps_[0].op == Push;
}

// Fetches the number behind a stack slot: a computed slot carries it, an operand slot is looked up
// in the plant tables now. On false, failure is set and value must not be used. The two item
// numbers in the scope are used as indexes unchecked, so the caller has to pass valid ones.
bool RuleExpression::Read(const Slot& slot, const RuleScope& scope, qint16 repairValue, qint16& value,
    const char*& failure) const
{
    if (slot.operand < 0) {
        value = slot.value;
        return true;
    }
    const Operand& o = operands_[size_t(slot.operand)];
    const Tables& t = scope.tables;
    switch (o.kind) {
    case OperandKind::Zero:
        value = 0;
        return true;
    case OperandKind::Constant:
        value = o.a;
        return true;
    case OperandKind::InputBit: {
        const bool second = t.Equip[size_t(scope.evalEquip)].Subnet != 0;
        value = second ? t.Images.InputBits2(o.a, o.b, o.c) : t.Images.InputBits(o.a, o.b, o.c);
        return true;
    }
    case OperandKind::Unreadable:
        failure = o.failure;
        return false;
    case OperandKind::RouteStatus:
        if (o.a < 0 || o.a > t.RouteCount || o.a >= qsizetype(t.Routes.size())) {
            failure = "a route outside the route table";
            return false;
        }
        value = t.Routes[size_t(o.a)].Status;
        return true;
    default:
        break;
    }
    if (o.a < 0 || o.a > t.EquipCount || size_t(o.a) >= t.Equip.size() || size_t(o.a) >= t.EquipState.size()) {
        failure = "an item outside the equipment table";
        return false;
    }
    const EquipStateRecord& st = t.EquipState[size_t(o.a)];
    switch (o.kind) {
    case OperandKind::Timer:
        if (!Fits16(st.LogicOffTimer)) {
            failure = "a rule timer above 32767 ms";
            return false;
        }
        value = qint16(st.LogicOffTimer);
        return true;
    case OperandKind::Equip:
        value = EquipValue(t.Equip[size_t(o.a)], st, repairValue);
        return true;
    case OperandKind::EquipRoute:
    case OperandKind::InRoute: {
        const EquipStateRecord& own = t.EquipState[size_t(scope.ruleEquip)];
        // EquipRoute asks whether the named item shares a running or failed route with the rule's
        // own item. InRoute looks for the first route, preparing ones included, that marks the
        // named item. A match returns at once, so a table of more than 24 routes fails the rule
        // only when the first 24 hold no match.
        for (int r = 0; r < t.RouteCount; ++r) {
            // Items carry marks for 24 routes only.
            if (r >= RouteMarkCount || r >= int(t.Routes.size())) {
                failure = "a route search past the 24 marked routes";
                return false;
            }
            const qint16 status = t.Routes[size_t(r)].Status;
            if (st.RouteMarks[size_t(r)] <= 0)
                continue;
            if (o.kind == OperandKind::EquipRoute) {
                if (own.RouteMarks[size_t(r)] > 0 && RunningOrFailed(status)) {
                    value = 1;
                    return true;
                }
            } else if (RunningOrFailed(status) || status == 3) {
                value = qint16(r);
                return true;
            }
        }
        // A miss for InRoute is the negated item number: with no matching route inr(7) gives -7,
        // while a match in route 2 gives 2.
        value = o.kind == OperandKind::EquipRoute ? 0 : qint16(-o.a);
        return true;
    }
    default:
        value = 0;
        return true;
    }
}

RuleOutcome RuleExpression::Evaluate(const RuleScope& scope) const
{
    // Stacks of up to 32 slots live on the call stack, which spares an allocation per evaluation;
    // deeper expressions use a vector.
    Slot local[32];
    if (depth_ <= int(std::size(local)))
        return Run(scope, local);
    std::vector<Slot> large(static_cast<size_t>(depth_));
    return Run(scope, large.data());
}

RuleOutcome RuleExpression::Run(const RuleScope& scope, Slot* stack) const
{
    int sp = 0;
    RuleOutcome out;
    auto fail = [&](const char* why) {
        out.kind = RuleOutcome::Kind::Failed;
        out.failure = why;
        return out;
    };
    bool computed = false;
    for (const Step& step : steps_) {
        if (step.op == Push) {
            stack[sp++] = Slot { int(step.operand), 0 };
            continue;
        }
        // Only operands taken directly by an OR in a switch-on pass see an item in repair as 0;
        // elsewhere it counts 1. With item 3 in repair and eqp(4) at 0, "eqp(3) eqp(4) |" gives 0
        // on that pass and 1 on a switch-off pass.
        const qint16 repair = (scope.onPass && (step.op == Or || step.op == OrOr)) ? 0 : 1;
        const char* why = nullptr;
        qint16 right = 0;
        if (!Read(stack[--sp], scope, repair, right, why))
            return fail(why);
        if (IsUnary(step.op)) {
            const qint16 r = step.op == Not ? qint16(right == 0 ? 1 : 0) : qint16(~right);
            stack[sp++] = Slot { -1, r };
            out.value = r;
            computed = true;
            continue;
        }
        --sp;
        if (step.op == Assign) {
            // The target is never read: the assignment stores nowhere.
            out.value = right;
            computed = true;
            continue;
        }
        qint16 left = 0;
        if (!Read(stack[sp], scope, repair, left, why))
            return fail(why);
        // Computed in 64 bits so that a result beyond 16 bits is seen and refused below instead of
        // wrapping, as with 200 * 200 = 40000.
        qint64 r = 0;
        const qint64 l = left, rr = right;
        switch (step.op) {
        // The doubled forms are bitwise too, and both sides have been read by now: 2 && 1 gives 0,
        // because the two share no bit.
        case OrOr:
        case Or: r = l | rr; break;
        case AndAnd:
        case And: r = l & rr; break;
        case Xor: r = l ^ rr; break;
        case Equal: r = l == rr; break;
        case NotEqual: r = l != rr; break;
        case Less: r = l < rr; break;
        case LessEqual: r = l <= rr; break;
        case Greater: r = l > rr; break;
        case GreaterEqual: r = l >= rr; break;
        case Add: r = l + rr; break;
        case Subtract: r = l - rr; break;
        case Multiply: r = l * rr; break;
        case Divide:
            if (rr == 0)
                return fail("a division by 0");
            // Rounds to the nearest whole number, a half going to the even side: 5 / 2 gives 2 and
            // 7 / 2 gives 4.
            r = qint64(RoundHalfEven(double(l) / double(rr)));
            break;
        case Modulo:
            if (rr == 0)
                return fail("a division by 0");
            r = l % rr;
            break;
        default: break;
        }
        if (!Fits16(r))
            return fail("a 16-bit overflow");
        stack[sp++] = Slot { -1, qint16(r) };
        out.value = qint16(r);
        computed = true;
    }
    // Checked after the steps, so a failure among them is reported ahead of the invalid token.
    if (invalid_) {
        out.kind = RuleOutcome::Kind::Invalid;
        return out;
    }
    if (single_) {
        const char* why = nullptr;
        // A lone operand is read with repair value 1 on either pass, as no OR is there to make it
        // 0.
        if (!Read(stack[0], scope, 1, out.value, why))
            return fail(why);
        computed = true;
    }
    out.kind = computed ? RuleOutcome::Kind::Value : RuleOutcome::Kind::NoResult;
    return out;
}

RuleOutcome EvaluateRule(const Tables& tables, const QString& expression, int equipment, bool onPass)
{
    const RuleExpression compiled(expression);
    // The item number indexes both tables inside Read, so the smaller one sets the limit. A bad
    // number is reported even when the text itself is invalid.
    const qsizetype slots = std::min(tables.Equip.size(), tables.EquipState.size());
    if (equipment < 0 || equipment >= slots) {
        RuleOutcome out;
        out.kind = RuleOutcome::Kind::Failed;
        out.failure = "an item outside the equipment table";
        return out;
    }
    return compiled.Evaluate(RuleScope { tables, equipment, equipment, onPass });
}

}  // namespace granary
