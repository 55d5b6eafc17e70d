package android.net;

public class Uri {
    public static Uri parse(String text) { return null; }
    public static String encode(String text) { return text; }
    public String getScheme() { return null; }
}
