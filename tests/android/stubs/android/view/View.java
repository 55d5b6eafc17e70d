package android.view;

public class View {
    public View(android.content.Context context) {}
    public android.view.ViewParent getParent() { return null; }
}
