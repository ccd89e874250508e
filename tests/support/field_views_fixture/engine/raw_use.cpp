// Read by the test Architecture.FieldViewsRefuseRawUse: each line below is a
// raw use the field-view check must refuse; the file is never compiled.
void RawUses(EquipRecord& eq, EquipStateRecord& st, Tables& t)
{
    if (eq.Param324 > 0)
        st.Position = 0;
    t.EquipState[size_t(3)].Aux[0] = 1;
}
